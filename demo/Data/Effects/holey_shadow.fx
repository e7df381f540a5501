// The planar shadow of a holey texture: translucent black where the texture is solid, drawn over
// the ground without a depth test as the plain shadows are.
texture tex0;

technique Main {
    pass P0 {
        Lighting = false;
        ZEnable = false;
        ZWriteEnable = false;
        CullMode = None;
        AlphaTestEnable = true;
        AlphaRef = 0x20;
        AlphaFunc = Greater;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        TextureFactor = 0x60000000;
        Texture[0] = <tex0>;
        ColorOp[0] = SelectArg1;
        ColorArg1[0] = TFactor;
        AlphaOp[0] = Modulate;
        AlphaArg1[0] = Texture;
        AlphaArg2[0] = TFactor;
    }
}
