/*
 * Tests how table text is converted between code pages, the language driver lookups that name a
 * table's code page, the global code page settings, and the translator that picks how a table's
 * bytes are read. A TDbfGlobals is built from format settings and a list of installed code pages.
 * TDbfTranslator::Determine picks a mode by comparing the table's code page against those globals,
 * and Translate then rewrites a value in place. Most cases use Czech settings, whose ANSI code
 * page is 1250 and OEM code page 852.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "dbf/dbf_globals.h"
#include "dbf/dbf_translator.h"
#include "dbf/language_driver.h"
#include "platform/code_page_conversion.h"

namespace zered {
namespace {

// Converts `bytes` from `from` to `to` through UTF-16, as a table's text is read.
std::string Convert(int from, int to, const std::string& bytes) {
  // For the single-byte code pages this helper is used with, each byte gives at most one UTF-16
  // unit and each unit at most one byte, so buffers as long as the input are enough; the output is
  // cut to the count the second call returns.
  std::u16string wide(bytes.size(), u'\0');
  const int units = MultiByteToWideChar(from, bytes.data(), static_cast<int>(bytes.size()),
                                        wide.data(), static_cast<int>(wide.size()));
  std::string out(bytes.size(), '\0');
  out.resize(WideCharToMultiByte(to, wide.data(), units, out.data(), static_cast<int>(out.size())));
  return out;
}

struct BytePair {
  int from;
  uint8_t stored;
  uint8_t ansi;  // in 1250
};

TEST(CodePageConversionTest, KnownBytePairsTo1250) {
  // A byte whose character the target code page lacks comes out as '?'; every other byte maps to
  // the byte 1250 uses for the same character.
  const BytePair pairs[] = {
      {852, 0x9C, 0x9D},  {852, 0xA7, 0x9E},  {852, 0xD8, 0xEC},  {852, 0xFD, 0xF8},
      {852, 0x9F, 0xE8},  {852, 0x85, 0xF9},  {852, 0xA0, 0xE1},  {852, 0xE6, 0x8A},
      {852, 0xC4, '?'},   {1252, 0xE9, 0xE9}, {1252, 0x8A, 0x8A}, {1252, 0xE0, '?'},
      {1252, 0xE5, '?'},  {1252, 0x80, 0x80}, {1252, 0xA3, '?'},  {1252, 0xE4, 0xE4},
      {1252, 0x81, 0x81}, {437, 0x82, 0xE9},  {437, 0x81, 0xFC},  {437, 0xE1, 0xDF},
      {437, 0x9C, '?'},   {437, 0xB3, '?'},   {437, 'A', 'A'},
  };
  for (const BytePair& pair : pairs) {
    const std::string stored(1, static_cast<char>(pair.stored));
    EXPECT_EQ(Convert(pair.from, 1250, stored), std::string(1, static_cast<char>(pair.ansi)))
        << pair.from << " byte " << int{pair.stored};
  }
}

TEST(CodePageConversionTest, OemToAnsiUsesTheSettingsCodePages) {
  const TFormatSettings czech = TFormatSettings::Czech();
  // The string is split into separate literals so that the hex escape ends before "ab", which
  // would otherwise be read as further hex digits.
  std::string text =
      "\x9C"
      "ab\xC4\x85";
  // Source and destination are the same buffer, so the conversion works in place.
  OemToCharBuff(czech, text.data(), text.data(), text.size());
  EXPECT_EQ(text.substr(0, 3),
            "\x9D"
            "ab");
  EXPECT_EQ(text.substr(4), "\xF9");
  // "─" (852 0xC4), which 1250 lacks: "?" from the conversion through UTF-16. On a Czech
  // Windows the settings are the machine's own pair, which OemToCharBuffA converts with its
  // best-fit look-alikes (Wine gives "¦", 0xA6).
  const bool system_pair = GetOEMCP() == 852 && GetACP() == 1250;
#ifdef _WIN32
  if (system_pair) {
    EXPECT_NE(std::string("?-|+\xA6").find(text[3]), std::string::npos) << int{text[3] & 0xFF};
  } else {
    EXPECT_EQ(text[3], '?');
  }
#else
  (void)system_pair;
  EXPECT_EQ(text[3], '?');
#endif
  // Converting back gives the stored bytes again for characters that both code pages have.
  std::string back = "\x9D\xF9";
  CharToOemBuff(czech, back.data(), back.data(), back.size());
  EXPECT_EQ(back, "\x9C\x85");
}

TEST(CodePageConversionTest, InstalledCodePages) {
  const std::vector<int>& installed = EnumSystemCodePages();
  EXPECT_TRUE(std::is_sorted(installed.begin(), installed.end()));
  for (int code_page : {437, 850, 852, 866, 932, 1250, 1251, 1252, 1255, 10000}) {
    EXPECT_TRUE(IsValidCodePage(code_page)) << code_page;
  }
  for (int code_page : {620, 867, 868, 895, 0}) {
    EXPECT_FALSE(IsValidCodePage(code_page)) << code_page;
  }
#ifdef _WIN32
  // Windows reports what it has installed, far more than the tables name (ISO 8859-2 here).
  EXPECT_TRUE(IsValidCodePage(28592));
#else
  // Every code page the stand-in counts as installed comes from the language driver table.
  for (int code_page : {65001, 28592}) EXPECT_FALSE(IsValidCodePage(code_page)) << code_page;
  size_t count = 0;
  const int* drivers = LanguageDriverCodePages(count);
  for (int code_page : installed) {
    EXPECT_NE(std::find(drivers, drivers + count, code_page), drivers + count) << code_page;
  }
#endif
  char16_t wide[4];
  // A conversion from a code page that is not installed yields 0 units.
  EXPECT_EQ(MultiByteToWideChar(895, "abc", 3, wide, 4), 0);
}

TEST(CodePageConversionTest, ResultThatDoesNotFitGivesNothing) {
  char16_t wide[2];
  // A result longer than the output buffer gives 0, not a cut-off string, while two double-byte
  // characters in four bytes fill exactly two units.
  EXPECT_EQ(MultiByteToWideChar(1252, "abc", 3, wide, 2), 0);
  EXPECT_EQ(MultiByteToWideChar(932, "\x93\xfa\x96\x7b", 4, wide, 2), 2);  // two kanji
  char out[2];
  // Neither unit has a character in 1250, so each becomes '?'.
  EXPECT_EQ(WideCharToMultiByte(1250, wide, 2, out, 2), 2);
  EXPECT_EQ(std::string(out, 2), "??");
}

TEST(LanguageDriverTest, IdsGiveCodePages) {
  // Id 0 and unknown ids give code page 0.
  const std::pair<uint8_t, int> cases[] = {
      {0x00, 0},    {0x01, 437},  {0x03, 1252}, {0x1F, 852},   {0x64, 852},
      {0x65, 866},  {0x69, 620},  {0x7D, 1255}, {0x96, 10007}, {0x9B, 1250},
      {0xC8, 1250}, {0xCB, 1253}, {0x05, 0},    {0xFF, 0},
  };
  for (const auto& [id, code_page] : cases) {
    EXPECT_EQ(LanguageDriverCodePage(id), code_page) << int{id};
  }
}

TEST(LanguageDriverTest, Level7NamesGiveCodePages) {
  // A name that names no code page, the empty one included, gives 0; the last case still gives 437
  // with a NUL inside the name.
  const std::pair<std::string_view, int> cases[] = {
      {"DBWINUS0", 1252},
      {"DB437US0", 437},
      {"DB852CZ0", 852},
      {"DBHEBREW", 1255},
      {"DB8659NO", 8659},
      {"FOXWIN", 0},
      {"FOXDOWIN", 1252},
      {"FOX  437", 437},
      {"FOXDOS", 0},
      {"DBX", 0},
      {"DBABC", 0},
      {"PARADOX", 0},
      {"", 0},
      {std::string_view("DB437\0US", 9), 437},
  };
  for (const auto& [name, code_page] : cases) {
    EXPECT_EQ(Level7LanguageDriverCodePage(name), code_page) << name;
  }
}

TEST(DbfGlobalsTest, DefaultOpenCodePageIsTakenAtCreation) {
  TFormatSettings settings = TFormatSettings::Czech();
  // The globals copy the settings at construction, so changing the settings afterwards leaves the
  // default open code page at 1250; only the listed code pages count as installed.
  TDbfGlobals globals(settings, {1252, 852});
  settings.ansi_code_page = 1252;
  EXPECT_EQ(globals.DefaultOpenCodePage(), 1250);
  EXPECT_TRUE(globals.CodePageInstalled(852));
  EXPECT_FALSE(globals.CodePageInstalled(437));
  // Instance returns the same object on every call.
  EXPECT_EQ(&TDbfGlobals::Instance(), &TDbfGlobals::Instance());
}

struct ModeCase {
  int file_code_page;
  TDbfTranslationMode mode;
  int use_code_page;
};

TEST(DbfTranslatorTest, ModeFollowsTheCodePageInUse) {
  const TDbfGlobals globals(TFormatSettings::Czech(), {437, 852, 1250, 1252});
  // Code page 0 marks an unmarked table, which is read as ANSI; the machine's OEM code page gets
  // tmOem, another installed code page tmUnicode, and one not installed tmUnavailable.
  const ModeCase cases[] = {
      {1250, tmNoneNeeded, 1250}, {0, tmNoneNeeded, 1250}, {852, tmOem, 852},
      {1252, tmUnicode, 1252},    {437, tmUnicode, 437},   {895, tmUnavailable, 895},
      {866, tmUnavailable, 866},
  };
  for (const ModeCase& c : cases) {
    TDbfTranslator translator;
    translator.Determine(c.file_code_page, globals);
    EXPECT_EQ(translator.Mode(), c.mode) << c.file_code_page;
    EXPECT_EQ(translator.UseCodePage(), c.use_code_page) << c.file_code_page;
  }
}

TEST(DbfTranslatorTest, LanguageWarningActions) {
  TFormatSettings settings = TFormatSettings::Czech();
  const TDbfGlobals globals(settings, {852, 1250});
  struct Case {
    TDbfLanguageAction action;
    TDbfTranslationMode mode;
    int use_code_page;
  };
  for (const Case& c :
       {Case{laReadOnly, tmUnavailable, 895}, Case{laForceOEM, tmOem, 852},
        Case{laForceANSI, tmNoneNeeded, 1250}, Case{laDefault, tmNoneNeeded, 1250}}) {
    TDbfTranslator translator;
    int asked = 0;
    // Only a code page that is not installed asks the callback, and only once, offering
    // laReadOnly; the answer decides the mode, with laForceOEM taking the machine's OEM code page
    // and laForceANSI its ANSI code page.
    translator.Determine(895, globals, [&](TDbfLanguageAction& action) {
      EXPECT_EQ(action, laReadOnly);
      action = c.action;
      ++asked;
    });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(translator.Mode(), c.mode) << c.action;
    EXPECT_EQ(translator.UseCodePage(), c.use_code_page) << c.action;
  }
  TDbfTranslator translator;
  // An installed code page never reaches the callback.
  translator.Determine(1250, globals, [](TDbfLanguageAction&) { FAIL() << "asked needlessly"; });
}

TEST(DbfTranslatorTest, AskedTextCodePageDecidesTheModeAndCountsForUnmarkedTables) {
  // An English machine (ANSI 1252, OEM 437) asked for 1250 text.
  const TDbfGlobals english(TFormatSettings::UsEnglish(), {437, 852, 1250, 1252});
  const ModeCase cases[] = {
      {1250, tmNoneNeeded, 1250}, {0, tmNoneNeeded, 1250}, {437, tmOem, 437},
      {852, tmUnicode, 852},      {1252, tmUnicode, 1252}, {895, tmUnavailable, 895},
  };
  for (const ModeCase& c : cases) {
    TDbfTranslator translator;
    // The fourth argument is the code page the text should end up in: with 1250 asked for on a
    // 1252 machine, 1250 tables and unmarked ones need nothing, 437 stays OEM, and 1252 itself now
    // needs tmUnicode.
    translator.Determine(c.file_code_page, english, {}, 1250);
    EXPECT_EQ(translator.Mode(), c.mode) << c.file_code_page;
    EXPECT_EQ(translator.UseCodePage(), c.use_code_page) << c.file_code_page;
    EXPECT_EQ(translator.TextCodePage(), 1250);
  }
  // Without it the machine's own code pages rule, as before.
  TDbfTranslator ansi;
  ansi.Determine(0, english);
  EXPECT_EQ(ansi.Mode(), tmNoneNeeded);
  EXPECT_EQ(ansi.UseCodePage(), 1252);
  EXPECT_EQ(ansi.TextCodePage(), 1252);

  // On a machine whose ANSI code page is 1250, asking for 1250 changes nothing.
  const TDbfGlobals czech(TFormatSettings::Czech(), {437, 852, 1250, 1252});
  for (int file_code_page : {0, 437, 852, 895, 1250, 1252}) {
    TDbfTranslator asked, plain;
    asked.Determine(file_code_page, czech, {}, 1250);
    plain.Determine(file_code_page, czech);
    EXPECT_EQ(asked.Mode(), plain.Mode()) << file_code_page;
    EXPECT_EQ(asked.UseCodePage(), plain.UseCodePage()) << file_code_page;
  }
}

TEST(DbfTranslatorTest, ForcedAnsiOnAnotherTextCodePageIsConverted) {
  const TDbfGlobals english(TFormatSettings::UsEnglish(), {437, 1250, 1252});
  TDbfTranslator translator;
  // Forcing ANSI takes the machine's 1252, and because the asked text code page is 1250, the value
  // goes through UTF-16, so a byte with no 1250 character becomes '?'.
  translator.Determine(
      895, english, [](TDbfLanguageAction& action) { action = laForceANSI; }, 1250);
  EXPECT_EQ(translator.UseCodePage(), 1252);
  EXPECT_EQ(translator.Mode(), tmUnicode);
  std::string value = "\xE9\xC5";
  translator.Translate(value.data(), value.size());
  EXPECT_EQ(value, "\xE9?");
}

// Translates `text` (the value's bytes) with a translator for `file_code_page` on a Czech
// machine where 437, 852, 932, 1250 and 1252 are installed.
std::string Translated(int file_code_page, std::string text) {
  // Built once and shared by every call, since the settings never change between cases.
  static const TDbfGlobals globals(TFormatSettings::Czech(), {437, 852, 932, 1250, 1252});
  TDbfTranslator translator;
  translator.Determine(file_code_page, globals);
  const size_t length = translator.Translate(text.data(), text.size());
  // The byte at the returned length must be NUL, or else the length must cover the whole value.
  EXPECT_EQ(text.find('\0', length) == std::string::npos ? text.size() : text.find('\0', length),
            length);
  return text;
}

TEST(DbfTranslatorTest, ValuesAreTranslatedInPlace) {
  struct Case {
    int code_page;
    std::string stored;
    std::string read;
  };
  // A value one byte longer than kMaxUnicodeUnits is left as stored, while one of exactly
  // kMaxUnicodeUnits bytes is converted, so the limit is inclusive.
  const std::string long_1252(TDbfTranslator::kMaxUnicodeUnits + 1, '\xE0');
  const std::string fits_1252(TDbfTranslator::kMaxUnicodeUnits, '\xE0');
  const std::vector<Case> cases = {
      {1250, "\x9D\xEC", "\x9D\xEC"},  // none needed: bytes as stored
      {852,
       "\x9C"
       "ab",
       "\x9D"
       "ab"},                       // OEM
      {1252, "\xE9\xE0", "\xE9?"},  // Unicode
      {895,
       "\x9C"
       "ab",
       "\x9C"
       "ab"},  // not installed: as stored
      {852, std::string("\x9C\0\x9C", 3), std::string("\x9D\0\x9C", 3)},  // ends at NUL
      {1252, long_1252, long_1252},  // too long for UTF-16 buffer
      {1252, fits_1252, std::string(fits_1252.size(), '?')},
      // A double-byte source gives a shorter result; the rest of the value is cleared.
      {932,
       "\x93\xfa"
       "ab",
       std::string("?ab\0", 4)},
      {1252, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Translated(c.code_page, c.stored), c.read) << c.code_page << " " << c.stored;
  }
}

TEST(DbfTranslatorTest, MemoIsTranslatedInPiecesOf512) {
  const TDbfGlobals globals(TFormatSettings::Czech(), {852, 1250, 1252});
  TDbfTranslator translator;
  translator.Determine(852, globals);
  // The NUL ends the first piece's text; the bytes after it in that piece stay, the second
  // piece is translated on its own.
  std::string value = std::string(10, '\x9C') + '\0' + std::string(501, '\x9C') + "\x9C\x9C";
  // The value is 514 bytes: the first 512-byte piece is 10 bytes, a NUL and 501 bytes left as
  // stored, and the last 2 bytes form a second piece that is translated on its own.
  translator.TranslateMemo(value);
  EXPECT_EQ(value, std::string(10, '\x9D') + '\0' + std::string(501, '\x9C') + "\x9D\x9D");
}

TEST(DbfTranslatorTest, OnTranslateReplacesTheTranslation) {
  const TDbfGlobals globals(TFormatSettings::Czech(), {852});
  TDbfTranslator translator;
  translator.Determine(852, globals);
  // The callback gets the source as a NUL-terminated string and writes its result into dest; after
  // a return of -1, Translate reports the length of the written text, 2 here, and the rest of the
  // value is left as NULs.
  translator.SetOnTranslate([](const char* source, char* dest, bool to_table) {
    EXPECT_FALSE(to_table);
    EXPECT_STREQ(source, "abcd");
    std::strcpy(dest, "XY");
    return -1;
  });
  std::string value = "abcd";
  EXPECT_EQ(translator.Translate(value.data(), value.size()), 2u);
  EXPECT_EQ(value, std::string("XY\0\0", 4));
  std::string empty;
  // An empty value translates to length 0.
  EXPECT_EQ(translator.Translate(empty.data(), 0), 0u);
}

}  // namespace
}  // namespace zered
