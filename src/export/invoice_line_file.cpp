#include "export/invoice_line_file.h"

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

}  // namespace

// A number's text holds no "," but as its decimal separator, so writing "." in its place is
// the same as replacing every "," afterwards.
TInvoiceLineFile::TInvoiceLineFile(std::string path, char decimal_separator)
    : writer_(std::move(path)),
      number_separator_(decimal_separator == ',' ? '.' : decimal_separator) {}

void TInvoiceLineFile::AddRecord(TDbf& table, char type_letter) {
  line_.clear();
  const auto text = [&](std::string_view field_name) {
    table.FieldByName(field_name).ReadText(text_);
    AppendEscaped(line_, text_);
    line_ += '|';
  };
  const auto date = [&](std::string_view field_name) {
    AppendIsoDate(line_, table.FieldByName(field_name).ReadDate());
    line_ += '|';
  };
  const auto number = [&](std::string_view field_name) {
    AppendGeneral(line_, table.FieldByName(field_name).ReadNumber(), number_separator_);
    line_ += '|';
  };
  text("id");
  text("CISLO");
  text("VARSYM");
  date("DATUM");
  date("DATSPLAT");
  date("DATLIKV");
  number("KCCELKEM");
  number("KCLIKV");
  number("CMCELKEM");
  text("ICO");
  text("DIC");
  line_ += type_letter;
  line_ += "|CZK\r\n";
  writer_.Write(line_);
}

void TInvoiceLineFile::Commit() { writer_.Commit(); }

}  // namespace zered
