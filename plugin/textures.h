// Texture slots: image files turned into OpenGL textures.
#pragma once

struct TextureFit {
    int width, height;         // texture size from the size ladder
    int drawWidth, drawHeight; // picture scaled into it
    int x, y;                  // where the picture lies, centred
};

void BuildTextures(int first, int count);
void ReleaseTextures(int first, int count);
// Picture pixels bottom-up, red-green-blue-alpha, in a power-of-two texture
// of width x height: a block the caller frees with free(), 0 when nothing
// was loaded.
int LoadImagePixels(const char *path, int *width, int *height, unsigned char **pixels);
// Texture size and placement for a picture of w x h pixels.
TextureFit FitTexture(int w, int h);
// 1 when the extension (".png", ".JPEG" ...) names a picture type we decode.
int IsAcceptedImageType(const char *path);
