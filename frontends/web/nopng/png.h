#pragma once
// The web build has no libpng: the renderer's PNG writer compiles against this and reports
// failure (the page saves no PNG files; its screenshots come from the canvas).

#include <csetjmp>
#include <cstdio>

using png_structp = struct png_struct_def*;
using png_infop = struct png_info_def*;
using png_bytep = unsigned char*;
using png_const_bytep = const unsigned char*;

#define PNG_LIBPNG_VER_STRING "none"
#define PNG_COLOR_TYPE_RGBA 6
#define PNG_INTERLACE_NONE 0
#define PNG_COMPRESSION_TYPE_DEFAULT 0
#define PNG_FILTER_TYPE_DEFAULT 0

inline png_structp png_create_write_struct(const char*, void*, void*, void*) {
  return nullptr;
}
inline png_infop png_create_info_struct(png_structp) {
  return nullptr;
}
inline void png_destroy_write_struct(png_structp*, png_infop*) {}
inline std::jmp_buf& png_jmpbuf(png_structp) {
  static std::jmp_buf never_used;
  return never_used;
}
inline void png_init_io(png_structp, std::FILE*) {}
inline void png_set_IHDR(png_structp, png_infop, int, int, int, int, int, int, int) {}
inline void png_write_info(png_structp, png_infop) {}
inline void png_write_row(png_structp, png_const_bytep) {}
inline void png_write_end(png_structp, png_infop) {}
