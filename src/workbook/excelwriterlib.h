#pragma once
#include <xlsxwriter.h>

#include <QString>

// libxlsxwriter, loaded at run time with its own zip library bound first.
//
// Why: libxlsxwriter calls the system's minizip by the plain names zipOpen, zipClose, ...; the
// QuaZip library that reads packages exports modified functions of the same names with other
// arguments. Linked normally, whichever library loads first serves both, and the other crashes.
// Loaded with deep binding (or, under the address sanitizer, which forbids that, in a namespace
// of its own), libxlsxwriter resolves them in its own dependencies and QuaZip keeps its own.
struct ExcelWriterLib {
  lxw_workbook *(*workbook_new_opt)(const char *, lxw_workbook_options *);
  lxw_worksheet *(*workbook_add_worksheet)(lxw_workbook *, const char *);
  lxw_format *(*workbook_add_format)(lxw_workbook *);
  lxw_error (*workbook_close)(lxw_workbook *);
  lxw_error (*worksheet_write_number)(lxw_worksheet *, lxw_row_t, lxw_col_t, double, lxw_format *);
  lxw_error (*worksheet_write_string)(lxw_worksheet *, lxw_row_t, lxw_col_t, const char *, lxw_format *);
  lxw_error (*worksheet_write_blank)(lxw_worksheet *, lxw_row_t, lxw_col_t, lxw_format *);
  lxw_error (*worksheet_set_column)(lxw_worksheet *, lxw_col_t, lxw_col_t, double, lxw_format *);
  void (*worksheet_activate)(lxw_worksheet *);
  lxw_error (*workbook_set_custom_property_string)(lxw_workbook *, const char *, const char *);
  void (*format_set_font_color)(lxw_format *, lxw_color_t);
  void (*format_set_font_size)(lxw_format *, double);
  void (*format_set_bold)(lxw_format *);
  void (*format_set_italic)(lxw_format *);
  void (*format_set_underline)(lxw_format *, uint8_t);
  void (*format_set_font_strikeout)(lxw_format *);
  void (*format_set_pattern)(lxw_format *, uint8_t);
  void (*format_set_bg_color)(lxw_format *, lxw_color_t);
  void (*format_set_align)(lxw_format *, uint8_t);
  void (*format_set_num_format)(lxw_format *, const char *);
  void (*format_set_border)(lxw_format *, uint8_t);
  void (*format_set_border_color)(lxw_format *, lxw_color_t);
  void (*format_set_left)(lxw_format *, uint8_t);
  void (*format_set_top)(lxw_format *, uint8_t);
  void (*format_set_right)(lxw_format *, uint8_t);
  void (*format_set_bottom)(lxw_format *, uint8_t);
  void (*format_set_left_color)(lxw_format *, lxw_color_t);
  void (*format_set_top_color)(lxw_format *, lxw_color_t);
  void (*format_set_right_color)(lxw_format *, lxw_color_t);
  void (*format_set_bottom_color)(lxw_format *, lxw_color_t);
  char *(*lxw_strerror)(lxw_error);
  // Report sheets: merged ranges, pictures, sizes in pixels, wrapping and the page.
  lxw_error (*worksheet_merge_range)(lxw_worksheet *, lxw_row_t, lxw_col_t, lxw_row_t, lxw_col_t,
                                     const char *, lxw_format *);
  lxw_error (*worksheet_insert_image_buffer_opt)(lxw_worksheet *, lxw_row_t, lxw_col_t, const unsigned char *,
                                                 size_t, lxw_image_options *);
  lxw_error (*worksheet_set_column_pixels)(lxw_worksheet *, lxw_col_t, lxw_col_t, uint32_t, lxw_format *);
  lxw_error (*worksheet_set_row_pixels)(lxw_worksheet *, lxw_row_t, uint32_t, lxw_format *);
  void (*worksheet_gridlines)(lxw_worksheet *, uint8_t);  // worksheet_hide_gridlines is a macro for it
  void (*worksheet_set_margins)(lxw_worksheet *, double, double, double, double);
  void (*worksheet_set_print_scale)(lxw_worksheet *, uint16_t);
  void (*format_set_font_name)(lxw_format *, const char *);
  void (*format_set_text_wrap)(lxw_format *);
  void (*format_set_indent)(lxw_format *, uint8_t);
  void (*format_set_shrink)(lxw_format *);
};

// The loaded library, or null with a reason when it is missing (loaded once per process).
const ExcelWriterLib *LoadExcelWriterLib(QString *error = nullptr);
