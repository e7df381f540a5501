// Tracer streaks and the laser sight: unlit, added to what lies behind by the texture's and the
// vertex colour's alpha, both faces drawn and no depth written, so that crossing streaks glow.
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
        ColorOp[0] = Modulate;
        ColorArg1[0] = Texture;
        ColorArg2[0] = Diffuse;
        AlphaOp[0] = Modulate;
        AlphaArg1[0] = Texture;
        AlphaArg2[0] = Diffuse;
    }
}
