// Mist: unlit, blended over what lies behind by the texture's alpha, without depth writes. The
// models are read with the grey vertex colour a level sets, which four times its value restores.
texture tex0;

technique Main {
    pass P0 {
        Lighting = false;
        ZWriteEnable = false;
        CullMode = None;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        Texture[0] = <tex0>;
        ColorOp[0] = Modulate4x;
        ColorArg1[0] = Texture;
        ColorArg2[0] = Diffuse;
        AlphaOp[0] = SelectArg1;
        AlphaArg1[0] = Texture;
    }
}
