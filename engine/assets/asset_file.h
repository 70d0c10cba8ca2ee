#pragma once
// Asset files without a store: encode an asset to bytes and decode bytes to a fresh asset. The
// decoders never trust their input (see field_context.h); on failure they return null and set
// `error` to what is wrong, without the file name (the store and tools prefix "<path>: ").

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/asset.h"

namespace engine {

enum class EAssetFormat { Json = 0, Cbor = 1 };

// By extension (".json", ".cbor", either case); otherwise by content: the CBOR self-describe tag or
// a map head is CBOR, anything else JSON.
EAssetFormat DetectAssetFormat(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// Null with `error` set on failure (e.g. a polymorphic element of an unregistered type).
bool WriteAssetBytes(const Asset& asset, EAssetFormat format, std::vector<uint8_t>& bytes, std::string& error);
std::unique_ptr<Asset> ReadAssetBytes(std::span<const uint8_t> bytes, EAssetFormat format, std::string& error);

// Whole-file helpers. ReadFileBytes reads regular files only: it fails, without blocking, on a folder
// ("is a folder, not a file"), a named pipe, device or socket ("is a named pipe (FIFO), not a regular
// file"), a missing or unreadable file ("cannot open file: Permission denied", the system's reason)
// and on files over 2 GiB ("file too large").
bool ReadFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error);
// Writes beside the target and renames over it, so a failed write never destroys the old file.
bool WriteFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error);

// Load / save one file, logging the one Error line "<path>: <what is wrong>" on failure.
std::unique_ptr<Asset> LoadAssetFile(const std::filesystem::path& path);
bool SaveAssetFile(const Asset& asset, const std::filesystem::path& path);

}  // namespace engine
