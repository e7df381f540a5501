// Textures with holes (foliage, fences, flames): texels below half alpha are not drawn.
texture tex0;

technique Main {
    pass P0 {
        CullMode = None;
        AlphaTestEnable = true;
        AlphaRef = 0x80;
        AlphaFunc = GreaterEqual;
        Texture[0] = <tex0>;
        ColorOp[0] = Modulate;
        ColorArg1[0] = Texture;
        ColorArg2[0] = Diffuse;
        AlphaOp[0] = SelectArg1;
        AlphaArg1[0] = Texture;
    }
}
