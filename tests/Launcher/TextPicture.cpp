#include "TextPicture.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

// Fontconfig keeps a piece of its configuration, read on Pango's first use in a thread of its
// own, where the leak check at exit cannot see it held: as for the programs the tests start
// (tests/lsan.supp), not ours.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {
// The launcher's dialog font, as its style sheet names it.
const char* const kDialogFont = "MS Sans Serif, sans-serif 8";
// How alike the picture must be to a text to read as it.
constexpr double kReadingLikeness = 0.93;

// The normalised correlation of the text's picture with the shown picture's part at the offset.
double LikenessAt(const SPGreyPicture& shown, const SPGreyPicture& text, int left, int top)
{
    double shownSum = 0, textSum = 0;
    for (int y = 0; y < text.height; ++y) {
        for (int x = 0; x < text.width; ++x) {
            shownSum += shown.At(left + x, top + y);
            textSum += text.At(x, y);
        }
    }
    const double count = static_cast<double>(text.width) * text.height;
    const double shownMean = shownSum / count, textMean = textSum / count;
    double product = 0, shownSquares = 0, textSquares = 0;
    for (int y = 0; y < text.height; ++y) {
        for (int x = 0; x < text.width; ++x) {
            const double s = shown.At(left + x, top + y) - shownMean, t = text.At(x, y) - textMean;
            product += s * t;
            shownSquares += s * s;
            textSquares += t * t;
        }
    }
    // A plain part (nothing drawn there) is like no text.
    if (shownSquares == 0 || textSquares == 0)
        return 0;
    return product / std::sqrt(shownSquares * textSquares);
}

// The text, dark on light, in the dialogs' font, cut to its ink and a pixel around it.
SPGreyPicture TextPicture(const std::string& text)
{
    // Measured on a surface of the kind it is drawn on, whose font options may move the glyphs.
    cairo_surface_t* measure = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* measuring = cairo_create(measure);
    PangoLayout* layout = pango_cairo_create_layout(measuring);
    PangoFontDescription* font = pango_font_description_from_string(kDialogFont);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, text.c_str(), -1);
    PangoRectangle ink{};
    pango_layout_get_pixel_extents(layout, &ink, nullptr);

    SPGreyPicture picture;
    picture.width = ink.width + 2;
    picture.height = ink.height + 2;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height);
    cairo_t* drawing = cairo_create(surface);
    cairo_set_source_rgb(drawing, 1, 1, 1);
    cairo_paint(drawing);
    cairo_set_source_rgb(drawing, 0, 0, 0);
    cairo_move_to(drawing, 1 - ink.x, 1 - ink.y);
    pango_cairo_update_layout(drawing, layout);
    pango_cairo_show_layout(drawing, layout);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x)
            picture.pixels.push_back(data[y * stride + 4 * x + 1]);  // the green of the grey
    }
    cairo_destroy(drawing);
    cairo_surface_destroy(surface);
    g_object_unref(layout);
    cairo_destroy(measuring);
    cairo_surface_destroy(measure);
    return picture;
}

// How alike (1 the same, 0 nothing in common) the text's picture is to the part of the shown
// picture that it is most like.
double Likeness(const SPGreyPicture& shown, const SPGreyPicture& text)
{
    double best = 0;
    for (int top = 0; top + text.height <= shown.height; ++top) {
        for (int left = 0; left + text.width <= shown.width; ++left)
            best = std::max(best, LikenessAt(shown, text, left, top));
    }
    return best;
}
}  // namespace

std::string ReadText(const SPGreyPicture& shown, const std::vector<std::string>& candidates)
{
    std::string read;
    double best = kReadingLikeness;
    for (const std::string& candidate : candidates) {
        const double likeness = Likeness(shown, TextPicture(candidate));
        if (likeness >= best) {
            best = likeness;
            read = candidate;
        }
    }
    return read;
}
