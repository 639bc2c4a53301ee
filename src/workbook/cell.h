#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// One cell: 16 bytes, trivially copyable. Texts of up to 12 UTF-8 bytes live inline; longer texts
// sit in a heap block [uint32 length][bytes] owned by whoever holds the cell (a column or an undo
// record), freed with Cell::release.
struct Cell {
  static constexpr int InlineMax = 12;
  static constexpr uint8_t HeapTag = 0xFF;

  char inl[InlineMax];  // inline text, or the heap pointer in its first bytes
  uint8_t len = 0;      // inline length, or HeapTag
  uint8_t spare = 0;
  uint16_t style = 0;  // index into the style table; 0 = default style

  Cell() { std::memset(inl, 0, sizeof inl); }

  bool isEmpty() const { return len == 0; }
  bool onHeap() const { return len == HeapTag; }
  char *heap() const {
    char *p;
    std::memcpy(&p, inl, sizeof p);
    return p;
  }
  int byteLength() const {
    if (len != HeapTag) return len;
    uint32_t n;
    std::memcpy(&n, heap(), 4);
    return int(n);
  }
  const char *bytes() const { return len == HeapTag ? heap() + 4 : inl; }
  QString text() const {
    const char *b = bytes();
    const int n = byteLength();
    for (int i = 0; i < n; ++i)
      if (static_cast<unsigned char>(b[i]) >= 0x80) return QString::fromUtf8(b, n);
    return QString::fromLatin1(b, n);
  }
  QByteArray utf8() const { return QByteArray(bytes(), byteLength()); }

  // Replaces the text (frees an old heap block). The style is kept.
  void assign(const char *data, int n) {
    release();
    if (n <= 0) return;
    if (n <= InlineMax) {
      std::memcpy(inl, data, size_t(n));
      len = uint8_t(n);
    } else {
      char *p = static_cast<char *>(std::malloc(size_t(n) + 4));
      if (!p) return;  // out of memory: the cell stays empty rather than crashing
      uint32_t u = uint32_t(n);
      std::memcpy(p, &u, 4);
      std::memcpy(p + 4, data, size_t(n));
      std::memcpy(inl, &p, sizeof p);
      len = HeapTag;
    }
  }
  void release() {
    if (len == HeapTag) std::free(heap());
    len = 0;
    std::memset(inl, 0, sizeof inl);
  }
  // A deep copy (the copy owns its own heap block).
  Cell clone() const {
    Cell c;
    c.style = style;
    c.assign(bytes(), byteLength());
    return c;
  }
  // Heap bytes in use beyond the 16 bytes of the cell.
  size_t heapBytes() const { return len == HeapTag ? size_t(byteLength()) + 4 : 0; }
};
static_assert(sizeof(Cell) == 16, "cells must stay 16 bytes");
