/*
 * Reads a DBF table's header into memory, derives its table level, code page and field
 * definitions, and opens the companion memo file; records and memo values are then read through
 * it. Open drives the sequence. A short header read gives the version and sizes, and a second read
 * fetches the whole header. RecordCount then corrects the header's record count, the descriptors
 * are parsed, and last the memo file is chosen from the field types. Header corrections change
 * only the in-memory header buffer. Close releases the memo file, the read-ahead block and the
 * file, and resets the field list and the special-field indexes, so a later Open starts fresh.
 */
#include "dbf/dbf_file.h"

#include <algorithm>
#include <cstring>

#include "base/exceptions.h"
#include "base/format.h"
#include "dbf/dbase_memo_file.h"
#include "dbf/foxpro_memo_file.h"
#include "dbf/language_driver.h"
#include "dbf/null_memo_file.h"
#include "platform/files.h"

namespace zered {

namespace {

// Where the field descriptors start: after 32 bytes at most levels, after 68 at level 7, whose
// header also holds the 32-byte language driver name from byte 32.
constexpr size_t kMainHeaderSize = 32;
constexpr size_t kLevel7HeaderSize = 68;
constexpr uint8_t kTerminator = 0x0D;
constexpr const char* kInvalidDbfFile = "Invalid DBF file.";

// Header values are stored low byte first; bytes 8-9 give the header length and bytes 10-11 the
// record length.
uint32_t LittleEndian16(const uint8_t* bytes) { return bytes[0] | (bytes[1] << 8); }

uint32_t LittleEndian32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Writes `value` low byte first; only the in-memory header is changed by it.
void PutLittleEndian32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The table level for a version byte, 0 when the version is not accepted.
int TableLevelFor(uint8_t version, uint8_t language_id) {
  // Only the low three bits of the version pick the level, so the memo bit 0x80 that OpenMemoFile
  // adjusts does not matter. For example 0x83 & 7 = 3 gives level 3 with language id 0 and level 4
  // otherwise.
  switch (version & 7) {
    case 2:
    case 5:
      return 25;
    case 3:
      return language_id == 0 ? 3 : 4;
    case 4:
      return 7;
    default:
      // Versions whose low bits are 0, 1, 6 or 7 are accepted only as 0x30 or 0x31, at level 25;
      // any other gives 0 and Open throws.
      return version == 0x30 || version == 0x31 ? 25 : 0;
  }
}

// The name of a companion file: the extension replaced, whatever it was.
std::string ChangeExtension(const std::string& file_name, const char* extension) {
  // A dot before FolderLength's position is not taken as an extension; the new extension is then
  // appended to the whole name instead of replacing anything.
  const size_t folder = FolderLength(file_name);
  const size_t dot = file_name.find_last_of('.');
  const size_t stem = dot != std::string::npos && dot >= folder ? dot : file_name.size();
  return file_name.substr(0, stem) + extension;
}

// The name ends at the first NUL or after `size` bytes, and only ASCII a-z are upper-cased, so the
// "_NULLFLAGS" and "_DBASELOCK" comparisons ignore the stored case of those letters.
std::string UpperCaseName(const uint8_t* bytes, size_t size) {
  const size_t length = std::find(bytes, bytes + size, 0) - bytes;
  std::string name(reinterpret_cast<const char*>(bytes), length);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

}  // namespace

TDbfFile::TDbfFile(std::string file_name, TPagedFileMode mode)
    : TPagedFile(std::move(file_name), mode) {}

TDbfFile::~TDbfFile() { Close(); }

void TDbfFile::Open() {
  // A second Open on an open table does nothing and leaves AbortOpen() as it was.
  if (Active()) return;
  abort_open_ = false;
  try {
    OpenFile();
    // The fixed part is read first, because the version, sizes and language id are needed before
    // the full header length is known.
    ReadHeader(kMainHeaderSize);
    const uint8_t version = Header()[0];
    language_id_ = Header()[29];
    table_level_ = TableLevelFor(version, static_cast<uint8_t>(language_id_));
    if (table_level_ == 0) throw EDbfError(kInvalidDbfFile);

    const int record_size = static_cast<int>(LittleEndian16(Header() + 10));
    const size_t header_size = LittleEndian16(Header() + 8);
    // A zero length cannot place records or descriptors, so the open is abandoned without an
    // exception and AbortOpen() reports it.
    if (record_size == 0 || header_size == 0) {
      Close();
      abort_open_ = true;
      return;
    }
    // The buffer also holds the first descriptor (read even when the header length leaves no
    // room for it) and, at level 7, the language driver name.
    const size_t first_descriptor_end = table_level_ == 7 ? kLevel7HeaderSize + 48 : 32 + 32;
    // Example: at level 3 the minimum is 65 bytes, made of the 32 header bytes, one 32-byte
    // descriptor and the byte after it that the descriptor loop checks for the terminator.
    ReadHeader(header_size, std::max(first_descriptor_end + 1, kMainHeaderSize));
    SetRecordSize(record_size);
    // Called for its effects: it throws for an oversized file and corrects the count at header
    // bytes 4-7; read_ahead_ does not exist yet, so nothing is cut.
    RecordCount();
    // Built only here, once both the header length and the record size are final.
    read_ahead_ = std::make_unique<TRecordBlock>(*this, header_size, record_size);

    if (table_level_ == 7) {
      file_code_page_ = Level7LanguageDriverCodePage(
          std::string_view(reinterpret_cast<const char*>(Header() + 32), 32));
    } else {
      file_code_page_ = LanguageDriverCodePage(static_cast<uint8_t>(language_id_));
    }
    // Text is read in the file's code page until the caller calls SetUseCodePage.
    use_code_page_ = file_code_page_;

    // Descriptors must be read before the memo file, because OpenMemoFile decides from the field
    // types.
    ReadFieldDescriptors();
    OpenMemoFile();
    // Header byte 28 is cleared in memory when no .mdx companion exists; level 25 tables keep
    // theirs.
    if (table_level_ != 25 && Header()[28] != 0 &&
        !FileExists(ResolveFileNameCase(ChangeExtension(FileName(), ".mdx")))) {
      Header()[28] = 0;
    }
    // An existing production index is not opened: records are read in physical order.
  } catch (...) {
    // Closing before rethrowing means a failed Open never leaves the memo file or the read-ahead
    // half set up.
    Close();
    throw;
  }
}

// Also run by the destructor and by a failed Open, so it must cope with a partly opened table; the
// memo file is closed before the table file.
void TDbfFile::Close() {
  if (memo_file_) memo_file_->Close();
  memo_file_.reset();
  read_ahead_.reset();
  CloseFile();
  field_defs_.Clear();
  null_field_ = -1;
  lock_field_ = -1;
}

// Example: a 1030-byte file with a 200-byte header and 50-byte records gives 830 / 50 = 16; the
// trailing 30 bytes of a partial record are not counted.
int TDbfFile::RecordCount() {
  if (!Active() || RecordSize() <= 0) return 0;
  const uint64_t size = FileSize();
  const uint64_t header = static_cast<uint64_t>(HeaderSize());
  // A file no longer than its header counts as empty, and the unsigned subtraction cannot wrap.
  const uint64_t count = size > header ? (size - header) / static_cast<uint64_t>(RecordSize()) : 0;
  if (count > static_cast<uint64_t>(kMaxRecordCount)) {
    throw EDbfError(Format("Table file holds %lld records; at most %d can be read.",
                           static_cast<long long>(count), kMaxRecordCount));
  }
  // The count fits in 32 bits, because kMaxRecordCount is below INT_MAX.
  if (LittleEndian32(Header() + 4) != count) PutLittleEndian32(Header() + 4, count);
  // Records past the end that this call sees must never be served from an earlier read.
  if (read_ahead_) read_ahead_->CutAt(static_cast<int>(count));
  return static_cast<int>(count);
}

// A record number below 1 reads nothing, so the whole buffer is blanked and false is returned; a
// short read at the end of the file blanks only the rest.
bool TDbfFile::ReadRecord(int record, char* buffer) const {
  const size_t size = static_cast<size_t>(RecordSize());
  size_t got = 0;
  if (record >= 1) got = ReadAt(PageOffset(record), buffer, size);
  if (got < size) std::memset(buffer + got, ' ', size - got);
  return got == size;
}

// Without a read-ahead block, that is when closed or after an abandoned open, nothing can be
// served.
const char* TDbfFile::ReadAheadRecord(int record, int last) {
  return read_ahead_ ? read_ahead_->Record(record, last) : nullptr;
}

void TDbfFile::DiscardReadAhead() {
  if (read_ahead_) read_ahead_->Clear();
}

void TDbfFile::ReadMemo(int64_t block, std::string& dest) {
  if (memo_file_) {
    memo_file_->ReadMemo(block, dest);
  } else {
    dest.clear();
  }
}

// The index is set by ReadFieldDescriptors and reset to -1 by Close.
const TDbfFieldDef* TDbfFile::NullField() const {
  return null_field_ < 0 ? nullptr : &field_defs_.Items(null_field_);
}

const TDbfFieldDef* TDbfFile::LockField() const {
  return lock_field_ < 0 ? nullptr : &field_defs_.Items(lock_field_);
}

void TDbfFile::ReadFieldDescriptors() {
  const bool level7 = table_level_ == 7;
  const size_t descriptor_size = level7 ? 48 : 32;
  const size_t first = level7 ? kLevel7HeaderSize : kMainHeaderSize;
  const size_t header_size = static_cast<size_t>(HeaderSize());
  // The number of descriptors the header length has room for: a 97-byte level 3 header gives (97 -
  // 32) / 32 = 2.
  const size_t max_count = header_size > first ? (header_size - first) / descriptor_size : 0;
  const uint8_t* header = Header();
  const size_t buffer_size = HeaderBufferSize();

  field_defs_.Clear();
  // Byte 0 of each record is the deletion flag, so the first field starts at offset 1.
  int offset = 1;
  int null_position = 0;
  size_t count = 0;
  for (;;) {
    const size_t at = first + count * descriptor_size;
    // The loop only goes on while the header length leaves room, so only the first
    // descriptor can pass the header; the buffer was sized for it.
    if (at + descriptor_size > buffer_size) throw EDbfError(kInvalidDbfFile);
    const uint8_t* descriptor = header + at;
    TDbfFieldDef& def = field_defs_.Add();
    uint8_t letter;
    int length;
    int decimals;
    // Level 7 descriptors are 48 bytes with a 32-byte name, and they also carry the next
    // autoincrement value in bytes 42-45.
    if (level7) {
      def.field_name_ = UpperCaseName(descriptor, 32);
      letter = descriptor[32];
      length = descriptor[33];
      decimals = descriptor[34];
      def.auto_inc_next_ = LittleEndian32(descriptor + 42);
    } else {
      def.field_name_ = UpperCaseName(descriptor, 11);
      letter = descriptor[11];
      length = descriptor[16];
      decimals = descriptor[17];
    }
    const bool character = letter == 'C' || letter == 'c';
    // At level 25 a character field's decimals byte is the high byte of its length: length 16 with
    // decimals 1 gives 16 + 256 = 272.
    if (table_level_ == 25 && character) {
      length += 256 * decimals;
      decimals = 0;
    }
    // An empty name or a type that AssignType rejects makes the whole table invalid.
    if (def.field_name_.empty() || !def.AssignType(letter, length, decimals, table_level_)) {
      throw EDbfError(kInvalidDbfFile);
    }
    // Only level 25 fields with bit 0x02 set in descriptor byte 18 get a null position, numbered
    // 0, 1, 2 and so on in descriptor order; _NULLFLAGS itself is skipped.
    if (table_level_ == 25 && (descriptor[18] & 0x02) != 0 && def.field_name_ != "_NULLFLAGS") {
      def.null_position_ = null_position++;
    }
    def.offset_ = offset;
    // The fit test uses the size that AssignType set, while the next offset advances by the stored
    // length.
    def.fits_in_record_ = offset + def.size_ <= RecordSize();
    offset += length;
    const int index = field_defs_.Count() - 1;
    if (def.field_name_ == "_DBASELOCK") lock_field_ = index;
    if (def.field_name_ == "_NULLFLAGS") null_field_ = index;
    ++count;
    // The loop stops at the header's room or at a terminator where the next descriptor would
    // start; while count < max_count, that byte lies inside the header.
    if (count >= max_count || header[first + count * descriptor_size] == kTerminator) break;
  }
  // Checked after parsing, so that the error message can report the actual count.
  if (count > static_cast<size_t>(kMaxFieldCount)) {
    throw EDbfError(
        Format("Invalid field count: %d (must be between 1 and 4095).", static_cast<int>(count)));
  }
  // The property block starts just after the terminator byte.
  if (level7) ReadFieldProperties(first + count * descriptor_size + 1);
}

void TDbfFile::ReadFieldProperties(size_t block_start) {
  const size_t header_size = static_cast<size_t>(HeaderSize());
  // A block no longer than its 16-byte fixed part is ignored.
  if (block_start + 16 >= header_size) return;
  const uint8_t* block = Header() + block_start;
  const size_t block_size = header_size - block_start;
  // The block opens with a property count and the offset of the first 15-byte entry; that offset
  // and every value offset are relative to the block start.
  const uint32_t property_count = LittleEndian16(block);
  const size_t first = LittleEndian16(block + 2);
  for (uint32_t n = 0; n < property_count; ++n) {
    const size_t at = first + 15 * static_cast<size_t>(n);
    // An entry that would pass the header ends the scan, and the entries after it are not read.
    if (at + 15 > block_size) break;
    const uint8_t* property = block + at;
    const uint32_t field_number = LittleEndian16(property + 2);
    // Field numbers are 1-based; 0 or a number beyond the field count is skipped.
    if (field_number == 0 || field_number > static_cast<uint32_t>(field_defs_.Count())) continue;
    TDbfFieldDef& def = field_defs_.Items(static_cast<int>(field_number - 1));
    const uint8_t kind = property[4];
    // Kind 1 only marks the field as required and has no value; kinds outside 1-4 are ignored.
    if (kind == 1) {
      def.required_ = true;
      continue;
    }
    std::string* target = kind == 2   ? &def.min_value_
                          : kind == 3 ? &def.max_value_
                          : kind == 4 ? &def.default_value_
                                      : nullptr;
    if (target == nullptr) continue;
    // A value that passes the header is cut at its end, and never kept longer than the
    // field.
    const size_t value_at = LittleEndian16(property + 11);
    size_t value_size = LittleEndian16(property + 13);
    if (value_at >= block_size) continue;
    // Example: a stored size of 20 with 8 bytes left in the block and a stored_size_ of 10 keeps 8
    // bytes; a negative stored_size_ keeps none.
    value_size = std::min(
        {value_size, block_size - value_at, static_cast<size_t>(std::max(def.stored_size_, 0))});
    target->assign(reinterpret_cast<const char*>(block + value_at), value_size);
  }
}

void TDbfFile::OpenMemoFile() {
  // A field whose native type is B, G or M needs a memo file.
  const bool has_memo = std::any_of(field_defs_.begin(), field_defs_.end(), [](const auto& def) {
    const char type = def.NativeFieldType();
    return type == 'B' || type == 'G' || type == 'M';
  });
  if (table_level_ != 25) {
    // The version's 0x80 bit is made to match the fields, in memory only; level 25 keeps its
    // version byte as stored.
    Header()[0] = has_memo ? (Header()[0] | 0x80) : (Header()[0] & 0x7F);
  }
  if (!has_memo) return;
  const std::string name = ChangeExtension(FileName(), table_level_ == 25 ? ".fpt" : ".dbt");
  // A missing memo file is not an error: a TNullMemoFile is opened in its place, so ReadMemo still
  // goes through memo_file_.
  if (!FileExists(ResolveFileNameCase(name))) {
    memo_file_ = std::make_unique<TNullMemoFile>(name, Mode(), table_level_);
  } else if (table_level_ == 25) {
    memo_file_ = std::make_unique<TFoxProMemoFile>(name, Mode(), table_level_);
  } else {
    memo_file_ = std::make_unique<TDbaseMemoFile>(name, Mode(), table_level_);
  }
  memo_file_->Open();
}

}  // namespace zered
