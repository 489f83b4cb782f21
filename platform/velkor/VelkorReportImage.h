#pragma once
// Images of the reports (the logo): PNG, JPEG, BMP or GIF read through gdk-pixbuf into a
// cairo image surface that every painter draws from.
#include <cairo.h>

#include <memory>
#include <string>

namespace zeb::velkor {

// Largest logo read, in pixels each way; a larger one is not read.
inline constexpr int kMaxImageSide = 4096;

class TReportImage {
public:
    // nullptr for an empty name, a missing or unreadable file, or an image above the cap.
    static std::unique_ptr<TReportImage> Load(const std::string& path);
    ~TReportImage();
    TReportImage(const TReportImage&) = delete;
    TReportImage& operator=(const TReportImage&) = delete;

    cairo_surface_t* Surface() const { return fSurface; }
    int Width() const;
    int Height() const;

private:
    explicit TReportImage(cairo_surface_t* surface) : fSurface(surface) {}
    cairo_surface_t* fSurface;
};

}  // namespace zeb::velkor
