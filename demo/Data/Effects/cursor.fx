// Cursor models in screen pixels: unlit, in the texture's colours, blended over the frame by its
// alpha, without depth test or writes, each texel on its pixel. Models are read with the grey
// vertex colour a level sets, which four times its value restores.
texture tex0;

technique Main {
    pass P0 {
        Lighting = false;
        ZEnable = false;
        ZWriteEnable = false;
        CullMode = None;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        Texture[0] = <tex0>;
        MinFilter[0] = Point;
        MagFilter[0] = Point;
        ColorOp[0] = Modulate4x;
        ColorArg1[0] = Texture;
        ColorArg2[0] = Diffuse;
        AlphaOp[0] = Modulate;
        AlphaArg1[0] = Texture;
        AlphaArg2[0] = Diffuse;
    }
}
