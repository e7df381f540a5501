// The second half of the glow: the bright rows spread along the columns. Drawn into the first
// small target from the second; the renderer then adds it onto the scene.
texture tex0;

technique Main {
    pass P0 {
        Lighting = false;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = false;
        CullMode = None;
        Texture[0] = <tex0>;
        PixelShader = columns;
    }
}

glsl columns {
    // Five linear taps of a nine-texel Gaussian along the column.
    vec4 PixelMain()
    {
        const float texel = 1.0 / 192.0;
        vec2 at = TexCoord[0];
        vec2 near = vec2(0.0, 1.3846 * texel);
        vec2 far = vec2(0.0, 3.2308 * texel);
        vec3 sum = texture(Sampler0, at).rgb * 0.2270;
        sum += (texture(Sampler0, at + near).rgb + texture(Sampler0, at - near).rgb) * 0.3162;
        sum += (texture(Sampler0, at + far).rgb + texture(Sampler0, at - far).rgb) * 0.0703;
        return vec4(sum, 1.0);
    }
}
