// The effect of a material whose effect file does not compile: flat magenta, so that the
// fault shows. Fixed-function only, so that it always compiles.
technique Main {
    pass P0 {
        Lighting = false;
        TextureFactor = 0xFFFF00FF;
        ColorOp[0] = SelectArg1;
        ColorArg1[0] = TFactor;
    }
}
