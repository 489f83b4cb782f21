/*
 * Turns an image file into a cairo surface held in memory. Load tests the format and size from the
 * file's header, lets gdk-pixbuf decode the pixels, and has SurfaceOf repack them, after which the
 * pixbuf is released. The object that comes back owns its surface and destroys it in the
 * destructor, so a pointer taken from Surface() must not outlive the object.
 */
#include "platform/velkor/VelkorReportImage.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

#include "platform/runtime/zebFileUtils.h"

namespace zeb::velkor {

namespace {

bool KnownFormat(GdkPixbufFormat* format) {
    // gdk-pixbuf hands over an allocated string, so it is copied before g_free; a null name
    // becomes "" and matches no format.
    gchar* name = gdk_pixbuf_format_get_name(format);
    const std::string n = name ? name : "";
    g_free(name);
    return n == "png" || n == "jpeg" || n == "bmp" || n == "gif";
}

// The pixbuf's RGB(A) rows as cairo's premultiplied native-endian ARGB.
cairo_surface_t* SurfaceOf(GdkPixbuf* pixbuf) {
    const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    // The loop below reads one byte per channel, s[0] to s[2] and s[3] with alpha, so any other
    // pixel layout is refused.
    if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels < (alpha ? 4 : 3)) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
    unsigned char* dst = cairo_image_surface_get_data(surface);
    const int dstStride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        const guchar* s = src + static_cast<size_t>(y) * stride;
        auto* d = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * dstStride);
        for (int x = 0; x < w; ++x, s += channels) {
            const uint32_t a = alpha ? s[3] : 255;
            // Adding 127 rounds the division to the nearest value: c = 200 at a = 128 gives 25727
            // / 255 = 100, and a = 255 leaves c unchanged.
            auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
            d[x] = (a << 24) | (pre(s[0]) << 16) | (pre(s[1]) << 8) | pre(s[2]);
        }
    }
    // The pixels were written behind cairo's back, so it must be told before the surface is drawn
    // from.
    cairo_surface_mark_dirty(surface);
    return surface;
}

}  // namespace

std::unique_ptr<TReportImage> TReportImage::Load(const std::string& path) {
    if (path.empty() || !FileExists(path)) return nullptr;
    int w = 0, h = 0;
    GdkPixbufFormat* format = gdk_pixbuf_get_file_info(path.c_str(), &w, &h);
    // These are the header's figures, tested before decoding so that an oversized picture is never
    // expanded in memory.
    if (!format || !KnownFormat(format) || w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) return nullptr;
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
    if (error) g_error_free(error);
    if (!pixbuf) return nullptr;
    cairo_surface_t* surface = nullptr;
    // The file is opened a second time for decoding, so the size is tested again on the decoded
    // picture.
    if (gdk_pixbuf_get_width(pixbuf) <= kMaxImageSide && gdk_pixbuf_get_height(pixbuf) <= kMaxImageSide)
        surface = SurfaceOf(pixbuf);
    g_object_unref(pixbuf);
    if (!surface) return nullptr;
    return std::unique_ptr<TReportImage>(new TReportImage(surface));
}

TReportImage::~TReportImage() { cairo_surface_destroy(fSurface); }

int TReportImage::Width() const { return cairo_image_surface_get_width(fSurface); }
int TReportImage::Height() const { return cairo_image_surface_get_height(fSurface); }

}  // namespace zeb::velkor
