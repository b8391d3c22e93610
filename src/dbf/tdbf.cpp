#include "dbf/tdbf.h"

#include <unordered_set>
#include <utility>

#include "base/exceptions.h"
#include "base/format.h"
#include "dbf/fields.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/regional_settings.h"

namespace zered {

namespace {

char UpperCaseLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The field lookup's hash: the length and three letters (first, middle, last) in upper case,
// so that names equal but for case hash alike, at the same small cost for any name.
uint64_t NameHash(std::string_view name) {
  uint64_t hash = name.size();
  if (!name.empty()) {
    hash = hash * 257 + static_cast<uint8_t>(UpperCaseLetter(name.front()));
    hash = hash * 257 + static_cast<uint8_t>(UpperCaseLetter(name[name.size() / 2]));
    hash = hash * 257 + static_cast<uint8_t>(UpperCaseLetter(name.back()));
  }
  return hash * 0x9E3779B97F4A7C15u;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && UpperCaseLetter(a[i]) != UpperCaseLetter(b[i])) return false;
  }
  return true;
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperCaseLetter(c);
  return upper;
}

// Fields serials are unique in the process, so that no two cursors, not even one created
// where another was destroyed, ever share one.
uint64_t NextFieldsSerial() {
  static uint64_t serial = 0;
  return ++serial;
}

TPagedFileMode FileMode(bool read_only, bool exclusive) {
  if (read_only) return pfReadOnly;
  return exclusive ? pfExclusiveOpen : pfReadWriteOpen;
}

// The definition's size: the stored size for these kinds, 0 for the others.
int DefinitionSize(const TDbfFieldDef& def) {
  switch (def.FieldType()) {
    case ftString:
    case ftBCD:
    case ftBytes:
      return def.Size();
    default:
      return 0;
  }
}

}  // namespace

TDbf::TDbf(std::string name)
    : name_(std::move(name)),
      settings_(SystemFormatSettings()),
      globals_(&TDbfGlobals::Instance()),
      fields_serial_(NextFieldsSerial()) {}

TDbf::~TDbf() { DestroyOpenState(); }

void TDbf::Fail(const std::string& message) const {
  if (name_.empty()) throw EDatabaseError(message);
  throw EDatabaseError::ForComponent(name_, message);
}

void TDbf::CheckInactive() const {
  if (Active()) Fail("Cannot perform this operation on an open dataset");
}

void TDbf::CheckActive() const {
  if (!Active()) Fail("Cannot perform this operation on a closed dataset");
}

void TDbf::SetFilePath(std::string_view value) {
  CheckInactive();
  file_path_.assign(value);
  if (!file_path_.empty() && !IsPathDelimiter(file_path_.back())) {
    file_path_.push_back(PathDelimiter());
  }
}

std::string TDbf::FilePathFull() const {
  if (IsAbsolutePath(file_path_)) return file_path_;
  // Relative to the program's own folder: the current directory plays no part. Expanded
  // lexically, as a Windows path is: symbolic links are not followed.
  return ExpandFileName(ProgramFolder() + file_path_);
}

void TDbf::SetTableName(std::string_view value) {
  const size_t folder = FolderLength(value);
  if (folder != 0) {
    SetFilePath(value.substr(0, folder));
    value.remove_prefix(folder);
  }
  table_name_.assign(value);
}

void TDbf::SetTableLevel(int value) {
  CheckInactive();
  if (value == 3 || value == 4 || value == 7 || value == 25) table_level_ = value;
}

void TDbf::Open() {
  if (Active()) return;
  try {
    file_ = std::make_unique<TDbfFile>(TableFileName(), FileMode(read_only_, exclusive_));
    file_->Open();
    if (file_->AbortOpen()) throw EAbort();
    table_level_ = file_->TableLevel();
    language_id_ = file_->LanguageId();
    BuildFields();
    translator_ = TDbfTranslator();
    translator_.SetOnTranslate(on_translate_);
    translator_.Determine(file_->FileCodePage(), *globals_, on_language_warning_, text_code_page_);
    file_->SetUseCodePage(translator_.UseCodePage());
    const auto record_size = static_cast<size_t>(file_->RecordSize());
    current_.assign(record_size, ' ');
    cursor_ = std::make_unique<TDbfCursor>(*file_);
    First();
  } catch (...) {
    DestroyOpenState();
    throw;
  }
}

void TDbf::BuildFields() {
  fields_serial_ = NextFieldsSerial();
  TDbfFieldDefs& defs = file_->FieldDefs();
  std::unordered_set<std::string> taken;
  fields_.reserve(static_cast<size_t>(defs.Count()));
  for (int i = 0; i < defs.Count(); ++i) {
    TDbfFieldDef& def = defs.Items(i);
    // A repeated name is numbered NAME2, NAME3, ..., the descriptor renamed with it.
    if (taken.count(UpperCase(def.FieldName())) != 0) {
      for (int number = 2;; ++number) {
        std::string candidate = def.FieldName() + std::to_string(number);
        if (taken.count(UpperCase(candidate)) == 0) {
          def.SetFieldName(std::move(candidate));
          break;
        }
      }
    }
    taken.insert(UpperCase(def.FieldName()));
    TFieldStorage storage;
    storage.offset = def.Offset();
    storage.coding.native_type = def.NativeFieldType();
    storage.coding.table_level = table_level_;
    storage.coding.size = def.Size();
    storage.coding.date_time_handling = date_time_handling_;
    storage.fits_in_record =
        def.FitsInRecord() && def.Offset() >= 0 && def.Offset() + def.Size() <= file_->RecordSize();
    std::unique_ptr<TField> field =
        CreateField(*this, def.FieldName(), def.FieldType(), DefinitionSize(def), i + 1, storage);
    if (field == nullptr) throw EDbfError("Invalid DBF file.");
    fields_.push_back(std::move(field));
  }
  // Open addressing with at least half of the slots free, so that every probe ends.
  field_slot_bits_ = 1;
  while ((size_t{1} << field_slot_bits_) < 2 * fields_.size()) ++field_slot_bits_;
  const size_t mask = (size_t{1} << field_slot_bits_) - 1;
  field_slots_.assign(mask + 1, FieldSlot{});
  for (const auto& field : fields_) {
    size_t slot = NameHash(field->FieldName()) >> (64 - field_slot_bits_);
    while (field_slots_[slot].field != nullptr) slot = (slot + 1) & mask;
    field_slots_[slot] = {field->FieldName(), field.get()};
  }
}

void TDbf::Close() {
  if (!Active()) return;
  DestroyOpenState();
}

void TDbf::DestroyOpenState() {
  has_record_ = false;
  current_recno_ = 0;
  eof_ = true;
  bof_ = true;
  fields_serial_ = NextFieldsSerial();
  fields_.clear();
  field_slots_.clear();
  cursor_.reset();
  if (file_ != nullptr) {
    file_->Close();
    file_.reset();
  }
  current_.clear();
  language_id_ = 0;
}

bool TDbf::FetchNextVisible() {
  while (cursor_->Next()) {
    const int recno = cursor_->PhysicalRecNo();
    const char* record = file_->ReadAheadRecord(recno, cursor_->KnownCount());
    if (record == nullptr) {
      // The file got shorter since its size was last asked: there is no such record.
      cursor_->Last();
      return false;
    }
    if (record[0] == '*' && !show_deleted_) continue;
    // Copied only now, so that a move that finds no visible record keeps the current one.
    current_.assign(record, current_.size());
    current_recno_ = recno;
    has_record_ = true;
    return true;
  }
  return false;
}

void TDbf::First() {
  CheckActive();
  has_record_ = false;
  current_recno_ = 0;
  // A new walk reads the records anew: their values are those of the moment it reaches them.
  file_->DiscardReadAhead();
  cursor_->First();
  const bool found = FetchNextVisible();
  bof_ = true;
  eof_ = !found;
}

void TDbf::Next() {
  CheckActive();
  if (eof_) return;
  if (FetchNextVisible()) {
    bof_ = false;
    return;
  }
  eof_ = true;
  // A record given out from a block read before the file was cut is not in the file any
  // more: the walk must not end as if it had been complete.
  if (has_record_ && cursor_->KnownCount() < current_recno_) {
    Fail(Format("Table file got shorter while being read: record %d is gone", current_recno_));
  }
}

int TDbf::RecordCount() const { return Active() ? file_->RecordCount() : 0; }

TField* TDbf::FindField(std::string_view name) const {
  // Open made the names unique ignoring case, so the one match is the first in table order.
  if (field_slots_.empty()) return nullptr;
  const size_t mask = field_slots_.size() - 1;
  for (size_t slot = NameHash(name) >> (64 - field_slot_bits_);; slot = (slot + 1) & mask) {
    const FieldSlot& candidate = field_slots_[slot];
    if (candidate.field == nullptr) return nullptr;
    if (EqualsIgnoreCase(candidate.name, name)) return candidate.field;
  }
}

TField& TDbf::FieldByName(std::string_view name) const {
  TField* field = FindField(name);
  if (field == nullptr) Fail(Format("Field '%s' not found", std::string(name).c_str()));
  return *field;
}

std::string_view TDbf::ActiveRecord() const {
  return has_record_ ? std::string_view(current_) : std::string_view();
}

size_t TDbf::TranslateText(char* text, size_t length) const {
  return translator_.Translate(text, length);
}

void TDbf::TranslateMemo(std::string& value) const { translator_.TranslateMemo(value); }

void TDbf::ReadMemo(int64_t block, std::string& out) const {
  out.clear();
  if (file_ != nullptr) file_->ReadMemo(block, out);
}

}  // namespace zered
