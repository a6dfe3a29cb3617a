// Image properties through exiv2, for the media readers module: pixel size, colour model and camera lines,
// read from the image's metadata (never its pixels).
#include "MediaReadersInterface.h"

#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include <fmt/format.h>

// exiv2 0.27 hands out its images in std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace {

// Up to `maxBytes` from `offset`; fewer at the end of the file.
std::string readAt(int fd, std::int64_t offset, std::size_t maxBytes)
{
    // Filled with zeros, then cut back to the bytes actually read.
    std::string data(maxBytes, '\0');
    std::size_t done = 0;
    while (done < maxBytes) {
        // pread leaves the descriptor's file offset untouched, so these reads do not disturb other
        // users of the same descriptor.
        const ssize_t got = ::pread(fd, data.data() + done, maxBytes - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        // A read interrupted by a signal is retried from the same position.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw std::system_error(errno, std::generic_category(), "pread");
        }
        // End of file: the result is shorter than maxBytes.
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    data.resize(done);
    return data;
}

// Bounds the JPEG marker walk, fill bytes included, so a damaged or looping chain of segment
// lengths still ends.
constexpr int kMaxJpegSegments = 256;

void initializeOnce()
{
    static std::once_flag once;
    // std::call_once runs the setup once, however many threads read images at the same time.
    std::call_once(once, [] {
        // Damaged images are expected input: no warnings on standard error.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        // The XMP toolkit must be set up once before images are read on several threads.
        Exiv2::XmpParser::initialize();
        // Lets exiv2 open BMFF-based files, such as HEIF.
        Exiv2::enableBMFF(true);
    });
}

// Only these types are read with toFloat or toLong. Text and undefined data give false, and the
// callers then treat the tag as absent.
bool isNumeric(Exiv2::TypeId type)
{
    switch (type) {
    case Exiv2::unsignedByte:
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::unsignedRational:
    case Exiv2::signedByte:
    case Exiv2::signedShort:
    case Exiv2::signedLong:
    case Exiv2::signedRational:
    case Exiv2::tiffFloat:
    case Exiv2::tiffDouble:
        return true;
    default:
        return false;
    }
}

const Exiv2::Exifdatum* findExif(const Exiv2::ExifData& exif, const char* key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? nullptr : &*it;
}

std::optional<std::string> exifText(const Exiv2::ExifData& exif, const char* key)
{
    const auto* datum = findExif(exif, key);
    // Only ASCII-typed tags count. Trailing NUL padding is stripped, so "Canon\0\0" gives "Canon".
    if (datum == nullptr || datum->typeId() != Exiv2::asciiString) {
        return std::nullopt;
    }
    std::string text = datum->toString();
    while (!text.empty() && text.back() == '\0') {
        text.pop_back();
    }
    return text;
}

std::optional<double> exifNumber(const Exiv2::ExifData& exif, const char* key)
{
    const auto* datum = findExif(exif, key);
    // A tag with no values is treated like a missing one.
    if (datum == nullptr || !isNumeric(datum->typeId()) || datum->count() < 1) {
        return std::nullopt;
    }
    const double value = datum->toFloat(0);
    // A NaN or infinite value, as a rational can yield, is dropped instead of printed.
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::vector<std::string> cameraLines(const Exiv2::ExifData& exif)
{
    std::vector<std::string> lines;
    if (auto make = exifText(exif, "Exif.Image.Make")) {
        lines.push_back("Camera: " + *make);
    }
    if (auto model = exifText(exif, "Exif.Image.Model")) {
        lines.push_back("Model: " + *model);
    }
    if (auto fNumber = exifNumber(exif, "Exif.Photo.FNumber")) {
        lines.push_back(fmt::format("f/{:.1f}", *fNumber));
    }
    // Only the first ISO value is shown.
    if (const auto* iso = findExif(exif, "Exif.Photo.ISOSpeedRatings");
        iso != nullptr && isNumeric(iso->typeId()) && iso->count() > 0) {
        lines.push_back(fmt::format("ISO {}", iso->toLong(0)));
    }
    if (auto focal = exifNumber(exif, "Exif.Photo.FocalLength");
        focal && std::fabs(*focal) < 9.2e18) {
        lines.push_back(fmt::format("{}mm", static_cast<std::int64_t>(std::trunc(*focal))));
    }
    return lines;
}

std::optional<std::string> pngColorModel(int fd)
{
    // The colour type is byte 25, inside the IHDR chunk that must come first.
    const std::string header = readAt(fd, 0, 26);
    // 26 bytes are needed to reach byte 25, the colour type; a shorter file gives no model.
    if (header.size() < 26) {
        return std::nullopt;
    }
    const auto colorType = static_cast<unsigned char>(header[25]);
    // Types 0 and 4 map to "Gray"; every other type, palette included, maps to "RGB".
    return (colorType == 0 || colorType == 4) ? "Gray" : "RGB";
}

std::optional<std::string> jpegColorModel(int fd)
{
    // The walk starts after the two start-of-image bytes.
    std::int64_t offset = 2; // after the start-of-image marker
    for (int segment = 0; segment < kMaxJpegSegments; ++segment) {
        const std::string marker = readAt(fd, offset, 4);
        if (marker.size() < 4 || static_cast<unsigned char>(marker[0]) != 0xFF) {
            return std::nullopt;
        }
        const auto code = static_cast<unsigned char>(marker[1]);
        if (code == 0xFF) { // fill byte
            offset += 1;
            continue;
        }
        // Frame headers span C0 to CF; C4, C8 and CC in that range are other segments and are
        // skipped like any other segment.
        const bool startOfFrame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (startOfFrame) {
            // Length, precision, height and width come before the component count.
            const std::string frame = readAt(fd, offset + 9, 1);
            if (frame.empty()) {
                return std::nullopt;
            }
            switch (static_cast<unsigned char>(frame[0])) {
            case 1: return "Gray";
            case 4: return "CMYK";
            default: return "RGB";
            }
        }
        // Image data or the end of the image begins before any frame header, so no colour model
        // can be read.
        if (code == 0xD9 || code == 0xDA) { // end of image, start of scan
            return std::nullopt;
        }
        // The big-endian length counts its own two bytes but not the marker's, hence the extra 2:
        // an APP0 at offset 2 with length 16 puts the next marker at 20.
        const int length = (static_cast<unsigned char>(marker[2]) << 8) | static_cast<unsigned char>(marker[3]);
        offset += 2 + length;
    }
    return std::nullopt;
}

std::optional<std::string> tiffColorModel(const Exiv2::ExifData& exif)
{
    const auto* datum = findExif(exif, "Exif.Image.PhotometricInterpretation");
    if (datum == nullptr || !isNumeric(datum->typeId()) || datum->count() < 1) {
        return std::nullopt;
    }
    // 0 and 1 map to "Gray", 5 to "CMYK", 8 to 10 to "Lab", and any other value to "RGB".
    switch (datum->toLong(0)) {
    case 0:
    case 1: return "Gray";
    case 5: return "CMYK";
    case 8:
    case 9:
    case 10: return "Lab";
    default: return "RGB";
    }
}

std::string colorModel(int fd, const std::string& mimeType, const Exiv2::ExifData& exif)
{
    std::optional<std::string> model;
    try {
        // PNG and JPEG are probed in their own headers. Every other type relies on the Exif
        // photometric tag.
        if (mimeType == "image/png") {
            model = pngColorModel(fd);
        } else if (mimeType == "image/jpeg") {
            model = jpegColorModel(fd);
        } else {
            model = tiffColorModel(exif);
        }
    } catch (const std::exception&) {
    }
    // A read error or unknown layout falls back to "RGB" rather than failing the whole read.
    return model.value_or("RGB");
}

std::optional<FilePreviewKind::Image> readImage(int fd)
{
    initializeOnce();
    // The descriptor's own path reaches the very file that was checked, whatever its name now points to.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path, false);
        // Checked before use; a null image gives no properties.
        if (image.get() == nullptr) {
            return std::nullopt;
        }
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        // Width and height come from the metadata that readMetadata just loaded; the pixels are
        // never decoded.
        return FilePreviewKind::Image{.width = image->pixelWidth(),
                                      .height = image->pixelHeight(),
                                      .colorSpace = colorModel(fd, image->mimeType(), exif),
                                      .exifSummary = cameraLines(exif)};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

// Exported for callers of this module: returns 1 after filling *image, or 0 and leaves *image as
// it was.
extern "C" __attribute__((visibility("default"))) int vexotresk_media_readers_image_properties(int fd, FilePreviewKind::Image* image)
{
    auto read = readImage(fd);
    if (!read) {
        return 0;
    }
    *image = std::move(*read);
    return 1;
}

#pragma GCC diagnostic pop
