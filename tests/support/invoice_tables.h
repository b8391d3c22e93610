#pragma once

#include <cstdint>
#include <string>

#include "support/dbf_builder.h"

namespace zered::test {

// A table builder with the eleven fields the export reads, as the accounting program's tables
// have them, the invoice number CISLO `number_length` characters wide; no records yet.
DbfBuilder InvoiceTable(uint8_t language_id = 0x03, int number_length = 20);

// Writes an invoice table as the accounting program keeps fap.dbf and fav.dbf, with the eleven
// fields the export reads and `records` records numbered from `first_id` (dates in April 2017,
// amounts with two decimals).
void WriteInvoiceTable(const std::string& path, int records, int first_id = 1);

}  // namespace zered::test
