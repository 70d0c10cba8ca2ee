/*
 * Loads and saves single assets as JSON or CBOR files. Loading reads the bytes, picks a format,
 * looks up the named type in the registry, creates an asset of it and lets the type's own
 * functions fill in the fields. Saving runs the other way and replaces the target through a
 * temporary file. The parsers report bad input by throwing through FieldContext::Fail;
 * ReadAssetBytes turns that into an error string, and LoadAssetFile and SaveAssetFile log it with
 * the path.
 */
#include "engine/assets/asset_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/assets/asset_registry.h"
#include "engine/assets/cbor.h"
#include "engine/assets/field_context.h"
#include "engine/core/log.h"

namespace engine {

namespace {

// 2 * 2^30 = 2147483648 bytes; a file of exactly this size is still accepted.
constexpr uint64_t kMaxFileBytes = uint64_t{2} << 30;

std::string ErrnoText(int code) { return std::error_code(code, std::generic_category()).message(); }

// ReadFileBytes deals with regular files and folders itself, so neither is named here.
const char* FileKindName(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "an unknown kind of file";
}

std::string LowerExtension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

// Relies on Fail throwing: the dereference below is reached only with a type that was found.
const AssetTypeInfo& TypeOrFail(std::string_view type, FieldContext& context) {
  const AssetTypeInfo* info = FindAssetType(type);
  if (!info) context.Fail("unknown asset type '" + std::string(type) + "'");
  return *info;
}

// The whole document is parsed before any key is looked up, so the order of keys does not matter
// and unknown top-level keys are ignored. A missing name or id leaves what the new asset already
// has, which for the id is the fresh one from the Asset constructor.
std::unique_ptr<Asset> ReadJsonAsset(std::span<const uint8_t> bytes, FieldContext& context) {
  // Nesting is limited while parsing, so that a hostile file cannot exhaust the stack anywhere.
  const nlohmann::json::parser_callback_t limitDepth = [&context](int depth, nlohmann::json::parse_event_t,
                                                                  nlohmann::json&) {
    if (depth > 2 * FieldContext::kMaxNesting)
      context.Fail("nesting deeper than " + std::to_string(2 * FieldContext::kMaxNesting) + " levels");
    return true;
  };
  // Also true for zero bytes. Checked before parsing, so that a blank file gets this message
  // rather than a syntax error.
  if (std::all_of(bytes.begin(), bytes.end(),
                  [](uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }))
    context.Fail("empty file");
  nlohmann::json root;
  try {
    root = nlohmann::json::parse(bytes.begin(), bytes.end(), limitDepth);
  } catch (const nlohmann::json::parse_error& error) {
    std::string what = error.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 2: ..." -> "invalid JSON: parse error at ..."
    const size_t bracket = what.find("] ");
    context.Fail("invalid JSON: " + (bracket == std::string::npos ? what : what.substr(bracket + 2)));
  }
  if (!root.is_object()) context.Fail(std::string("expected a JSON object, got ") + root.type_name());
  const auto type = root.find("type");
  if (type == root.end()) context.Fail("no asset type");
  if (!type->is_string()) context.Fail(std::string("type: expected string, got ") + type->type_name());
  const AssetTypeInfo& info = TypeOrFail(type->get_ref<const std::string&>(), context);

  std::unique_ptr<Asset> asset = info.create();
  if (const auto name = root.find("name"); name != root.end()) {
    if (!name->is_string()) context.Fail(std::string("name: expected string, got ") + name->type_name());
    asset->SetName(name->get<std::string>());
  }
  if (const auto id = root.find("id"); id != root.end()) {
    if (!id->is_string()) context.Fail(std::string("id: expected string, got ") + id->type_name());
    const auto parsed = AssetIdFromString(id->get_ref<const std::string&>());
    // An id that is present must be usable: zero parses as valid hex but means "no asset", so it
    // is refused as well.
    if (!parsed || *parsed == kNoAssetId) context.Fail("id: invalid asset id '" + id->get<std::string>() + "'");
    asset->SetAssetId(*parsed);
  }
  if (const auto fields = root.find("fields"); fields != root.end()) {
    if (!fields->is_object()) context.Fail(std::string("fields: expected object, got ") + fields->type_name());
    info.readJson(*asset, *fields, context);
  }
  return asset;
}

// Reads the entries in file order in a single pass, going back only for fields that came before
// the type. Unknown keys are skipped, but a known key given twice is an error.
std::unique_ptr<Asset> ReadCborAsset(std::span<const uint8_t> bytes, FieldContext& context) {
  CborReader reader(bytes, context);
  if (bytes.empty()) context.Fail("empty file");
  if (reader.Peek() == CborItem::Tag) {
    // The leading tag is optional, but when present it must be the self-describe tag.
    if (reader.ReadTag() != cbor::kSelfDescribeTag) context.Fail("not an asset file (unexpected CBOR tag)");
  }
  if (reader.Peek() != CborItem::Map)
    context.Fail(std::string("expected a CBOR map, got ") + CborItemName(reader.Peek()));
  const size_t count = reader.ReadMapHead();

  // Written files put the type first, so the fields are read in place; a file with the fields before
  // the type has them skipped and read once the type is known.
  const AssetTypeInfo* info = nullptr;
  std::unique_ptr<Asset> asset;
  std::string name;
  AssetId id = kNoAssetId;
  bool haveName = false, haveId = false, fieldsRead = false;
  size_t fieldsPos = 0;
  for (size_t i = 0; i < count; ++i) {
    if (reader.Peek() != CborItem::Text) reader.Expected("key (string)");
    const std::string_view key = reader.ReadText();
    // Each known key has its own sign of having been met; fields count as met whether they were
    // read in place or only had their position noted.
    const bool seen = key == "type"     ? info != nullptr
                      : key == "name"   ? haveName
                      : key == "id"     ? haveId
                      : key == "fields" ? (fieldsRead || fieldsPos)
                                        : false;
    if (seen) context.Fail("duplicate key '" + std::string(key) + "'");
    if (key == "type") {
      if (reader.Peek() != CborItem::Text)
        context.Fail(std::string("type: expected string, got ") + CborItemName(reader.Peek()));
      info = &TypeOrFail(reader.ReadText(), context);
      asset = info->create();
    } else if (key == "name") {
      if (reader.Peek() != CborItem::Text)
        context.Fail(std::string("name: expected string, got ") + CborItemName(reader.Peek()));
      name = std::string(reader.ReadText());
      haveName = true;
    } else if (key == "id") {
      if (reader.Peek() != CborItem::Unsigned)
        context.Fail(std::string("id: expected unsigned integer, got ") + CborItemName(reader.Peek()));
      reader.ReadIntegerRaw(id);
      if (id == kNoAssetId) context.Fail("id: invalid asset id 0");
      haveId = true;
    } else if (key == "fields") {
      if (reader.Peek() != CborItem::Map)
        context.Fail(std::string("fields: expected map, got ") + CborItemName(reader.Peek()));
      if (asset) {
        info->readCbor(*asset, reader);
        fieldsRead = true;
      } else {
        // The map's head and this key come before this point, so a noted position is above 0 and 0
        // can stand for "none".
        fieldsPos = reader.Position();
        reader.Skip();
      }
    } else {
      reader.Skip();
    }
  }
  // Taken before the Seek below, which moves the reader back into the middle of the data.
  const size_t end = reader.Position();
  if (end != bytes.size()) context.Fail("unexpected data after the asset at byte " + std::to_string(end));
  if (!asset) context.Fail("no asset type");
  // Fields that came before the type are read now that there is an asset to put them in.
  if (!fieldsRead && fieldsPos) {
    reader.Seek(fieldsPos);
    info->readCbor(*asset, reader);
  }
  // Applied after the loop because the name and id may precede the type, when there is no asset to
  // hold them yet.
  if (haveName) asset->SetName(std::move(name));
  if (haveId) asset->SetAssetId(id);
  return asset;
}

}  // namespace

// The extension decides when it is known, whatever the content. Otherwise the top three bits of
// the first byte give the CBOR major type: 0xA4, a map of four entries, gives 5, while '{' (0x7B)
// gives 3 and falls through to JSON, as does an empty file.
EAssetFormat DetectAssetFormat(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  const std::string extension = LowerExtension(path);
  if (extension == ".json") return EAssetFormat::Json;
  if (extension == ".cbor") return EAssetFormat::Cbor;
  if (!bytes.empty() && ((bytes[0] >> 5) == cbor::kMap || (bytes[0] >> 5) == cbor::kTag)) return EAssetFormat::Cbor;
  return EAssetFormat::Json;
}

bool WriteAssetBytes(const Asset& asset, EAssetFormat format, std::vector<uint8_t>& bytes, std::string& error) {
  const AssetTypeInfo* info = FindAssetType(asset.GetTypeName());
  // The exact class must be registered. A subclass that only inherits its parent's type name would
  // be saved without its own fields and come back as the parent.
  if (!info || info->type != std::type_index(typeid(asset))) {
    error = std::string("asset type ") + asset.GetTypeName() + " is not registered";
    return false;
  }
  try {
    if (format == EAssetFormat::Json) {
      nlohmann::json root = nlohmann::json::object();
      // nlohmann::json keeps object keys sorted, so the file lists fields, id, name and type,
      // whatever the order here.
      root["type"] = info->name;
      root["name"] = asset.GetName();
      root["id"] = AssetIdToString(asset.GetAssetId());
      info->writeJson(asset, root["fields"]);
      // Invalid UTF-8 in strings is replaced rather than failing the save or writing a broken file.
      const std::string text = root.dump(1, '\t', false, nlohmann::json::error_handler_t::replace) + "\n";
      bytes.assign(text.begin(), text.end());
    } else {
      CborWriter writer;
      writer.Tag(cbor::kSelfDescribeTag);
      // The count must equal the number of key and value pairs written below. The type goes first
      // so that ReadCborAsset can read the fields in place.
      writer.MapHead(4);
      writer.Text("type");
      writer.Text(info->name);
      writer.Text("name");
      writer.Text(asset.GetName());
      writer.Text("id");
      writer.Unsigned(asset.GetAssetId());
      writer.Text("fields");
      info->writeCbor(asset, writer);
      bytes = std::move(writer.Buffer());
    }
  } catch (const std::exception& failure) {
    error = failure.what();
    return false;
  }
  return true;
}

// The boundary between the throwing parsers and callers that expect null and an error text. An
// asset half filled when a parser throws is freed by its unique_ptr.
std::unique_ptr<Asset> ReadAssetBytes(std::span<const uint8_t> bytes, EAssetFormat format, std::string& error) {
  FieldContext context(bytes.size());
  try {
    return format == EAssetFormat::Json ? ReadJsonAsset(bytes, context) : ReadCborAsset(bytes, context);
  } catch (const FieldError& failure) {
    error = failure.what();
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  } catch (const std::exception& failure) {
    error = failure.what();
  }
  return nullptr;
}

// Reads at most the size the file had when opened, so data appended meanwhile is left out. After a
// failure the contents of bytes are not meaningful.
bool ReadFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error) {
  // Opened without blocking and checked before any read: a named pipe, a device or a socket would
  // wait for a writer or never end, so only regular files are read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = errno == EISDIR ? "is a folder, not a file" : "cannot open file: " + ErrnoText(errno);
    return false;
  }
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  // Asks about the open descriptor, not the path, so the checks hold for the very file that is
  // read even if the path is replaced in between.
  if (::fstat(fd, &info) != 0) {
    error = "cannot read file: " + ErrnoText(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? "is a folder, not a file"
                                  : std::string("is ") + FileKindName(info.st_mode) + ", not a regular file";
    return false;
  }
  if (static_cast<uint64_t>(info.st_size) > kMaxFileBytes) {
    error = "file too large";
    return false;
  }
  // One allocation up front, after the size check; read may return less than asked, so the loop
  // goes on from done.
  bytes.resize(static_cast<size_t>(info.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    // A signal interrupted the call before anything was read; try again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = "cannot read file: " + ErrnoText(errno);
      return false;
    }
    if (got == 0) break;  // shrank while being read: keep what is there
    done += static_cast<size_t>(got);
  }
  bytes.resize(done);
  return true;
}

// Writes everything to a neighbouring ".tmp" file and then renames it over the target, so a write
// that fails halfway leaves the old file as it was.
bool WriteFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error) {
  std::filesystem::path temporary = path;
  // Appended to the full name, so "a.json" uses "a.json.tmp". In the same folder, the rename
  // normally stays within one file system.
  temporary += ".tmp";
  {
    // Cleared because streams need not set errno; the reason is added only if this attempt left
    // one.
    errno = 0;
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) {
      error = "cannot write file" + (errno ? ": " + ErrnoText(errno) : std::string());
      return false;
    }
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Pushes out buffered data while failure can still be checked; an error met in the destructor
    // would go unseen.
    file.flush();
    if (!file) {
      error = "cannot write file" + (errno ? ": " + ErrnoText(errno) : std::string());
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  // The stream was closed at the end of the block above, so the finished file is what gets
  // renamed.
  std::error_code code;
  std::filesystem::rename(temporary, path, code);
  if (code) {
    // The message is built before the clean-up, which reuses code and overwrites the reason.
    error = "cannot replace file (" + code.message() + ")";
    std::filesystem::remove(temporary, code);
    return false;
  }
  return true;
}

// Either step may fail; both report through the same error string, so one log line covers them.
// The caller gets null in that case.
std::unique_ptr<Asset> LoadAssetFile(const std::filesystem::path& path) {
  std::vector<uint8_t> bytes;
  std::string error;
  std::unique_ptr<Asset> asset;
  if (ReadFileBytes(path, bytes, error)) asset = ReadAssetBytes(bytes, DetectAssetFormat(path, bytes), error);
  if (!asset) Log::Error(path.string() + ": " + error);
  return asset;
}

bool SaveAssetFile(const Asset& asset, const std::filesystem::path& path) {
  std::vector<uint8_t> bytes;
  std::string error;
  // Only the extension counts here, in any case: "a.CBOR" is written as CBOR, and a name without
  // an extension as JSON, which DetectAssetFormat recognises again by its first byte.
  const EAssetFormat format = LowerExtension(path) == ".cbor" ? EAssetFormat::Cbor : EAssetFormat::Json;
  // The bytes are complete before the disk is touched, so an asset that cannot be serialised
  // leaves an existing file alone.
  if (WriteAssetBytes(asset, format, bytes, error) && WriteFileBytes(path, bytes, error)) return true;
  Log::Error(path.string() + ": " + error);
  return false;
}

}  // namespace engine
