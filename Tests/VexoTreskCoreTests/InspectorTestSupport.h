// Helpers for the inspector tests: an unprivileged child, and small image and PDF files built byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TestSupport/RunAsNobody.h"

namespace inspector_test {

using vexo::test::kNobody;
using vexo::test::runAsNobody;

inline void appendBigEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

inline void appendLittleEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

inline std::uint32_t crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// A PNG header: signature, IHDR with the given size and colour type, and IEND (no pixel data).
inline std::string pngHeader(std::uint32_t width, std::uint32_t height, unsigned char colorType)
{
    auto chunk = [](const std::string& type, const std::string& data) {
        std::string out;
        appendBigEndian(out, static_cast<std::uint32_t>(data.size()), 4);
        out += type + data;
        appendBigEndian(out, crc32(type + data), 4);
        return out;
    };
    std::string ihdr;
    appendBigEndian(ihdr, width, 4);
    appendBigEndian(ihdr, height, 4);
    ihdr += std::string{'\x08', static_cast<char>(colorType), '\0', '\0', '\0'};
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IEND", "");
}

struct TiffEntry {
    std::uint16_t tag;
    std::uint16_t type; // 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL
    std::string value;  // already little-endian; an ASCII value includes its terminating zero
    std::uint32_t count;
};

// A JPEG with an Exif segment (IFD0 with the given entries and an Exif IFD with the others) and a frame
// header with `components` colour components; no scan data.
inline std::string jpegWithExif(const std::vector<TiffEntry>& ifd0, const std::vector<TiffEntry>& exifIfd,
                                std::uint16_t width, std::uint16_t height, unsigned char components)
{
    // Lays out one IFD at `offset`, with its out-of-line values right after it.
    auto layOut = [](std::vector<TiffEntry> entries, std::uint32_t offset, std::string& tiff) {
        const std::uint32_t dataStart = offset + 2 + 12 * static_cast<std::uint32_t>(entries.size()) + 4;
        std::string directory;
        std::string data;
        appendLittleEndian(directory, static_cast<std::uint32_t>(entries.size()), 2);
        for (const auto& entry : entries) {
            appendLittleEndian(directory, entry.tag, 2);
            appendLittleEndian(directory, entry.type, 2);
            appendLittleEndian(directory, entry.count, 4);
            if (entry.value.size() <= 4) {
                directory += entry.value + std::string(4 - entry.value.size(), '\0');
            } else {
                appendLittleEndian(directory, dataStart + static_cast<std::uint32_t>(data.size()), 4);
                data += entry.value;
                if (data.size() % 2) {
                    data += '\0';
                }
            }
        }
        appendLittleEndian(directory, 0, 4);
        tiff += directory + data;
    };
    std::string tiff = std::string("II*\0", 4);
    appendLittleEndian(tiff, 8, 4);
    std::vector<TiffEntry> first = ifd0;
    // The Exif IFD pointer's value is filled once IFD0's length is known.
    first.push_back(TiffEntry{0x8769, 4, std::string(4, '\0'), 1});
    std::string probe = tiff;
    layOut(first, 8, probe);
    const auto exifOffset = static_cast<std::uint32_t>(probe.size());
    first.back().value.clear();
    appendLittleEndian(first.back().value, exifOffset, 4);
    layOut(first, 8, tiff);
    layOut(exifIfd, exifOffset, tiff);

    std::string jpeg = "\xFF\xD8";
    const std::string app1 = std::string("Exif\0\0", 6) + tiff;
    jpeg += "\xFF\xE1";
    appendBigEndian(jpeg, static_cast<std::uint32_t>(app1.size() + 2), 2);
    jpeg += app1;
    jpeg += "\xFF\xC0";
    appendBigEndian(jpeg, 8u + 3u * components, 2);
    jpeg += '\x08';
    appendBigEndian(jpeg, height, 2);
    appendBigEndian(jpeg, width, 2);
    jpeg += static_cast<char>(components);
    for (unsigned char c = 1; c <= components; ++c) {
        jpeg += std::string{static_cast<char>(c), '\x11', '\0'};
    }
    jpeg += "\xFF\xD9";
    return jpeg;
}

inline std::string rational(std::uint32_t numerator, std::uint32_t denominator)
{
    std::string out;
    appendLittleEndian(out, numerator, 4);
    appendLittleEndian(out, denominator, 4);
    return out;
}

inline std::string littleShort(std::uint16_t value)
{
    std::string out;
    appendLittleEndian(out, value, 2);
    return out;
}

// A valid PDF with the given number of empty pages.
inline std::string pdfWithPages(int pages)
{
    std::vector<std::string> objects;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < pages; ++i) {
        kids += std::to_string(3 + i) + " 0 R ";
    }
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    for (int i = 0; i < pages; ++i) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        std::string number = std::to_string(offset);
        pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
         + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace inspector_test
