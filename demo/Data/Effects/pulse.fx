// A glowing model (the EMP's pulse): unlit and added to what lies behind by the texture's
// alpha, without depth writes. It is read with the grey vertex colour a level sets, which four
// times its value restores.
texture tex0;

technique Main {
    pass P0 {
        Lighting = false;
        ZWriteEnable = false;
        CullMode = None;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = One;
        Texture[0] = <tex0>;
        ColorOp[0] = Modulate4x;
        ColorArg1[0] = Texture;
        ColorArg2[0] = Diffuse;
        AlphaOp[0] = Modulate;
        AlphaArg1[0] = Texture;
        AlphaArg2[0] = Diffuse;
    }
}
