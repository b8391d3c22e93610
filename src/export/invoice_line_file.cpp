#include "export/invoice_line_file.h"

#include <array>
#include <string_view>

#include "base/date_format.h"
#include "base/number_format.h"
#include "dbf/tdbf.h"

namespace zered {
namespace {

// The load statement takes backslash as its escape character and ends fields at "|" and
// lines at LF, so these bytes of a value would otherwise corrupt the row. The bytes between
// them go in one piece.
void AppendEscaped(std::string& line, std::string_view text) {
  size_t plain = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\\' && c != '|' && c != '\r' && c != '\n') continue;
    line.append(text.data() + plain, i - plain);
    line += '\\';
    line += c == '\r' ? 'r' : c == '\n' ? 'n' : c;
    plain = i + 1;
  }
  line.append(text.data() + plain, text.size() - plain);
}

enum TValueForm { kText, kDate, kNumber };

struct TInvoiceField {
  std::string_view name;  // "id" as the program has always asked for it, the others upper case
  TValueForm form;
};

// The line's first eleven fields, in their order.
constexpr std::array<TInvoiceField, 11> kInvoiceFields = {{
    {"id", kText},
    {"CISLO", kText},
    {"VARSYM", kText},
    {"DATUM", kDate},
    {"DATSPLAT", kDate},
    {"DATLIKV", kDate},
    {"KCCELKEM", kNumber},
    {"KCLIKV", kNumber},
    {"CMCELKEM", kNumber},
    {"ICO", kText},
    {"DIC", kText},
}};

}  // namespace

// A number's text holds no "," but as its decimal separator, so writing "." in its place is
// the same as replacing every "," afterwards.
TInvoiceLineFile::TInvoiceLineFile(std::string path, char decimal_separator)
    : writer_(std::move(path)),
      number_separator_(decimal_separator == ',' ? '.' : decimal_separator) {}

void TInvoiceLineFile::AddRecord(TDbf& table, char type_letter) {
  // The fields found for the table's current field objects are kept: a lookup by the same
  // name would find the same field until the table is closed or opened again. Each is looked
  // up when its value is first read, so a table without one fails at its first record, after
  // the fields before it were read, and an empty table never asks for any.
  if (table.FieldsSerial() != fields_serial_) {
    fields_.fill(nullptr);
    fields_serial_ = table.FieldsSerial();
  }
  line_.clear();
  for (size_t i = 0; i < kInvoiceFields.size(); ++i) {
    if (fields_[i] == nullptr) fields_[i] = &table.FieldByName(kInvoiceFields[i].name);
    const TField& field = *fields_[i];
    switch (kInvoiceFields[i].form) {
      case kText:
        field.ReadText(text_);
        AppendEscaped(line_, text_);
        break;
      case kDate:
        AppendIsoDate(line_, field.ReadDate());
        break;
      case kNumber:
        AppendGeneral(line_, field.ReadNumber(), number_separator_);
        break;
    }
    line_ += '|';
  }
  line_ += type_letter;
  line_ += "|CZK\r\n";
  writer_.Write(line_);
}

void TInvoiceLineFile::Commit() { writer_.Commit(); }

}  // namespace zered
