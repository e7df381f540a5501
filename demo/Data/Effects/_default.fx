// The effect of a material whose own effect file is missing: lit, opaque, first texture
// modulated by the vertex colour.
texture tex0;

technique Main {
    pass P0 {
        Texture[0] = <tex0>;
        ColorOp[0] = Modulate;
        ColorArg1[0] = Texture;
        ColorArg2[0] = Diffuse;
    }
}
