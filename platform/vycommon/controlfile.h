// The suite's control file: the company-wide definitions of a data folder
// ("control.xcf" in it).  The module reads and writes the section
// definitions of the renamable terms: a term's custom description (what the
// user calls "type" or "custom text" in this company) and how a value of it
// is shown (width, type, punctuation, capitals, right-justified).
//
//   if (xc_open_control_file(1) == -1) return;     // nothing to do
//   xc_section_def def;
//   xc_get_section_def(607, 0, def);
//   def.description = "revision";
//   xc_put_section_def(607, 0, def);
//   xc_write_control_file();
//   xc_close_control_file();
//
// One control file is open at a time in a process, as the suite keeps it.
#pragma once

#include <QString>

#include <chrono>

struct xc_section_def {
  QString description;  // empty: the term has no custom description
  short width = 0;
  short type = 0;
  QString punctuation;
  bool capitals = false;
  bool rightJustify = false;
};

// The data folder's own definition: the company whose data it holds and the
// folder's identity (a GUID in braces, the same for every reader of the
// folder and different for every folder).
struct xc_control_def {
  QString companyName;
  QString dataFolderGUID;
};

inline constexpr short kControlFileNotOpened = -1;
inline constexpr short kControlFileNotOpen = 15;

// Opens the control file of the process's data folder (mode 1: to be
// written); 0, or -1 when there is no data folder or the file cannot be
// read.  A data folder without one opens with no definitions.
short xc_open_control_file(short mode);
// The definition of a term's code (an empty one for a code never defined);
// 0, or 15 with no control file open.
short xc_get_section_def(short code, short mode, xc_section_def& def);
short xc_put_section_def(short code, short mode, const xc_section_def& def);
// Writes the definitions to the file; 0, 15 with no control file open or
// one opened only to be read, 3 when the file cannot be written.
short xc_write_control_file();
// Closes the control file without writing.
short xc_close_control_file();

// Reads the data folder's control definition; 0, or -1 when there is no
// data folder or its control file cannot be read or written.  A folder that
// has no identity yet is given one here, kept in its control file, so that
// the folder answers the same GUID from then on.  Needs no open control file.
short xc_get_control_def(xc_control_def& def);

// The file-control definition of a kind of file: the folder its files live
// in.  The control file's "filecontrol<code>/folder" names it; a code with
// none keeps its files in the data folder itself.
struct xc_file_control_def {
  QString folder;
};

// 0, or -1 when there is no data folder.
short xc_get_file_control_def(const QString& code, xc_file_control_def& def);

// The custom-description file of a data folder (its control file) through a
// handle of the caller's own, so that any folder's file can be changed
// while the process's control file stays as it is:
//
//   xcf_handle handle = nullptr;
//   xcf_init_handle(&handle);
//   if (xcf_open(handle, folder, 1, 1) == 0) {
//     xcf_info_get_section(handle, 536, 0, def); ...; xcf_info_put_section(handle, 536, 0, def);
//     xcf_write(handle);
//     xcf_close(handle);
//   }
//   xcf_term_handle(&handle);
//
// Every call answers 0 on success; 15 for a handle with no file open (or a
// null handle), -1 when the file cannot be opened, 3 when it cannot be
// written.
struct xcf_file;
using xcf_handle = xcf_file*;

short xcf_init_handle(xcf_handle* handle);
// Mode 1 opens the file to be written; the share mode is kept for the
// suite's callers.  A folder without a control file opens with no
// definitions; a folder that does not exist cannot be opened.
short xcf_open(xcf_handle handle, const QString& folder, short mode, short share);
short xcf_info_get_section(xcf_handle handle, short code, short mode, xc_section_def& def);
short xcf_info_put_section(xcf_handle handle, short code, short mode, const xc_section_def& def);
// Replaces a custom list's items (a comma-separated text, read back by
// xk_get_custom_list) when the handle is written.
short xcf_info_put_custom_list(xcf_handle handle, short list, const QString& text);
short xcf_write(xcf_handle handle);
short xcf_close(xcf_handle handle);
// Frees the handle (closing its file without writing) and nulls it.
short xcf_term_handle(xcf_handle* handle);

// For tests: the clock that tells when the key formats below are looked at
// again (the steady clock's time when null), so that a test moves the time
// rather than wait for it.
void xk_set_clock_for_tests(std::chrono::steady_clock::time_point (*now)());

// The key format of a term's code, as the suite shows values of it: its
// width, type, punctuation, capitals and right-justification, from the
// control file's "keyformat<code>" group.  A code without a format of its
// own is shown as plain text (type 1) of 25 characters.
short xk_width(short code);
short xk_type(short code);
QString xk_punctuation(short code);
bool xk_capitals(short code);
bool xk_right_justify(short code);

// A key format read once: what xk_format_field and xk_unformat_field apply.
// The punctuation is a mask: "#" stands for one character of the key, any
// other character is shown between them and never stored ("##-###" shows
// "AB123" as "AB-123").  A right-justified key is shown padded on the left
// to the mask's width (or the key's width, when wider).
struct xk_key_format {
  short width = 25;
  bool capitals = false;
  bool rightJustify = false;
  QString punctuation;

  // The format of a code in the process's data folder.
  static xk_key_format Of(short code);
  QString Format(const QString& stored) const;
  QString Unformat(const QString& shown) const;
};

// The company's name and a code's key format, written with the other
// definitions when the handle is written: what xc_get_control_def and the
// key-format calls above read back.  A folder's company is named, and its
// key formats set, by the suite's own set-up (and the fixture loader).
short xcf_info_put_company_name(xcf_handle handle, const QString& name);
short xcf_info_put_key_format(xcf_handle handle, short code, const xk_key_format& format);

inline constexpr short kKeyFieldTooLong = 1;

// A stored key of a code as the suite shows it.  0; kKeyFieldTooLong (and
// `shown` untouched) when the key is longer than the code's width.  The mode
// is kept for the callers' sake.
short xk_format_field(short code, short mode, const QString& stored, QString& shown);
// The stored form of a shown key: punctuation and surrounding blanks taken
// out, capitals when the code asks for them.  0; kKeyFieldTooLong (and
// `stored` untouched) when the result is longer than the code's width.
short xk_unformat_field(short code, short mode, const QString& shown, QString& stored);
