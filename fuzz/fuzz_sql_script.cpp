// Arbitrary bytes through the SQL tokenizer, the script parser and the statement text holder.
// Input: two configuration bytes, then the SQL text.
//   byte 0: bits 0-6 the tokenizer's option set, bit 7 the holder's parameter check;
//   byte 1: bits 0-1 the parser's delimiter type, bit 2 its cleanup, bit 3 the holder's
//           statement split.
// One configuration per input keeps an execution cheap; the fuzzer's mutations of the two
// bytes reach every combination.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/exceptions.h"
#include "sql/tz_mysql_tokenizer.h"
#include "sql/tz_sql_script_parser.h"
#include "sql/tz_sql_strings.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zered;
  if (size < 2) return 0;
  const uint8_t tokenizer_byte = data[0];
  const uint8_t parser_byte = data[1];
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  const auto tokenizer = SharedMySQLTokenizer();

  // Without options the tokens give the text back, and the list ends with the end token.
  const TZTokenList plain = tokenizer->Tokenize(text, 0);
  std::string joined;
  for (const TZToken& token : plain) joined += token.value;
  Check(joined == text);
  Check(!plain.empty() && plain.back().kind == ttEOF);
  const TZTokenOptions options = tokenizer_byte & 0x7Fu;
  if (options != 0) tokenizer->Tokenize(text, options);

  static constexpr TZDelimiterType kDelimiterTypes[] = {dtDefault, dtGo, dtSetTerm,
                                                        dtEmptyLine};
  const TZDelimiterType type = kDelimiterTypes[parser_byte & 0x03u];
  TZSQLScriptParser parser;
  parser.SetTokenizer(tokenizer);
  parser.SetDelimiterType(type);
  parser.SetCleanupStatements((parser_byte & 0x04u) != 0);
  if (type == dtSetTerm) {
    // The first line, when short, serves as the SET TERM delimiter.
    parser.SetDelimiter(std::string(text.substr(0, std::min<size_t>(text.find('\n'), 4))));
  }
  parser.ParseText(text);
  parser.ParseText(text);  // the unfinished statement joins the second parse
  for (int i = 0; i < parser.StatementCount(); ++i) Check(!parser.Statement(i).empty());

  TZSQLStrings holder;
  holder.SetParamCheck((tokenizer_byte & 0x80u) != 0);
  holder.SetMultiStatements((parser_byte & 0x08u) != 0);
  try {
    holder.SetText(text);
  } catch (const EZDatabaseError&) {
    return 0;
  }
  for (const TZSQLStatement& statement : holder.Statements()) {
    for (int index : statement.param_indices) Check(index >= 0 && index < holder.ParamCount());
  }
  return 0;
}
