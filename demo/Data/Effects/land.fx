// The ground tiles: the level colour map on the first coordinates, modulated by the light.
texture tex0;

technique Main {
    pass P0 {
        Texture[0] = <tex0>;
        ColorOp[0] = Modulate;
        ColorArg1[0] = Texture;
        ColorArg2[0] = Diffuse;
    }
}
