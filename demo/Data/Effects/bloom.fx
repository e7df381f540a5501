// The first half of the glow: the bright part of the small copy of the scene, spread along its
// rows. Drawn into the second small target from the first.
texture tex0;

technique Main {
    pass P0 {
        Lighting = false;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = false;
        CullMode = None;
        Texture[0] = <tex0>;
        PixelShader = brightRows;
    }
}

glsl brightRows {
    // Only what is brighter than the lit ground glows, and that the more the brighter it is, so
    // that sand and roads in full sun stay as they are while fire, flashes and glints bloom. The
    // glow keeps the colour of what glows.
    vec3 Bright(vec2 at)
    {
        vec3 colour = texture(Sampler0, at).rgb;
        float light = dot(colour, vec3(0.299, 0.587, 0.114));
        float over = clamp((light - 0.75) / 0.25, 0.0, 1.0);
        return colour * (over * over * 0.5);
    }

    // Five linear taps of a nine-texel Gaussian along the row.
    vec4 PixelMain()
    {
        const float texel = 1.0 / 256.0;
        vec2 at = TexCoord[0];
        vec2 near = vec2(1.3846 * texel, 0.0);
        vec2 far = vec2(3.2308 * texel, 0.0);
        vec3 sum = Bright(at) * 0.2270;
        sum += (Bright(at + near) + Bright(at - near)) * 0.3162;
        sum += (Bright(at + far) + Bright(at - far)) * 0.0703;
        return vec4(sum, 1.0);
    }
}
