// Planar shadows: geometry flattened onto the ground, drawn as translucent black over the ground
// drawn before them. They lie in the ground's own plane, so they are drawn without a depth test
// (a test against the ground would let half their pixels through); what stands on them is drawn
// after them.
technique Main {
    pass P0 {
        Lighting = false;
        ZEnable = false;
        ZWriteEnable = false;
        CullMode = None;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        TextureFactor = 0x60000000;
        ColorOp[0] = SelectArg1;
        ColorArg1[0] = TFactor;
        AlphaOp[0] = SelectArg1;
        AlphaArg1[0] = TFactor;
    }
}
