// Interface windows, cursors and text: unlit screen quads in the texture's colours, blended over
// the frame by its alpha, without depth test or writes, each texel on its pixel. Drawn smaller (a
// screen below 1024 x 768), the texture is filtered through its mip levels: picked texel by
// texel, whole rows of letters and frames would drop out. Drawn at its size or larger, texels stay
// sharp; the small bias keeps a quad drawn at its size, within rounding, on that side of the line.
// A quad's edge reads its own piece's texels, never those of the sheet's far side.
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
        MinFilter[0] = Linear;
        MagFilter[0] = Point;
        MipFilter[0] = Linear;
        MipMapLodBias[0] = -0.0625;
        AddressU[0] = Clamp;
        AddressV[0] = Clamp;
        ColorOp[0] = Modulate;
        ColorArg1[0] = Texture;
        ColorArg2[0] = Diffuse;
        AlphaOp[0] = Modulate;
        AlphaArg1[0] = Texture;
        AlphaArg2[0] = Diffuse;
    }
}
