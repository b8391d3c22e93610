/*
 * Builds table builders for invoice tests. InvoiceTable returns an empty builder with numeric,
 * character and date fields, left for the caller to fill. WriteInvoiceTable declares the same
 * eleven names with simpler widths, fills the records and writes them straight to a file.
 */
#include "support/invoice_tables.h"

#include "support/dbf_builder.h"

namespace zered::test {

DbfBuilder InvoiceTable(uint8_t language_id, int number_length) {
  // The header byte 0x30 and the caller's language id are passed to the builder unchanged.
  DbfBuilder table(0x30, language_id);
  table.Field("ID", 'N', 10)
      .Field("CISLO", 'C', number_length)
      .Field("VARSYM", 'C', 10)
      .Field("DATUM", 'D', 8)
      .Field("DATSPLAT", 'D', 8)
      .Field("DATLIKV", 'D', 8)
      .Field("KCCELKEM", 'N', 15, 2)
      .Field("KCLIKV", 'N', 15, 2)
      .Field("CMCELKEM", 'N', 15, 2)
      .Field("ICO", 'C', 12)
      .Field("DIC", 'C', 14);
  return table;
}

void WriteInvoiceTable(const std::string& path, int records, int first_id) {
  DbfBuilder table;
  // Every identifier and number here is a character field, so each record's values are all
  // strings, given in declaration order: five C fields, then three D, then three N.
  for (const char* field : {"ID", "CISLO", "VARSYM", "ICO", "DIC"}) table.Field(field, 'C', 10);
  for (const char* field : {"DATUM", "DATSPLAT", "DATLIKV"}) table.Field(field, 'D', 8);
  for (const char* field : {"KCCELKEM", "KCLIKV", "CMCELKEM"}) table.Field(field, 'N', 10, 2);
  for (int i = first_id; i < first_id + records; ++i) {
    const std::string id = std::to_string(i);
    // For example, i = 7 gives ID and VARSYM "7" and CISLO "F-7", while DATLIKV and CMCELKEM stay
    // empty.
    table.Values({id, "F-" + id, id, "1", "CZ1", "20170411", "20170425", "", "100.50", "0", ""});
  }
  table.Write(path);
}

}  // namespace zered::test
