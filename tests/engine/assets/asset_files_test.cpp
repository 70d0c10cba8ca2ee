// Asset files: round trips in both encodings, the rule on missing and unknown fields, and a table of
// broken files, each of which must give one exact error and no asset.

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/assets/asset_file.h"
#include "engine/assets/asset_summary.h"
#include "engine/assets/cbor.h"
#include "engine/core/log.h"
#include "tests/engine/assets/sample_assets.h"

namespace {

using engine::EAssetFormat;
using sample::SampleDatabase;

// EXPECT_TRUE rather than ASSERT_TRUE, because the ASSERT macros return without a value and cannot
// be used in a function that returns one. After a failed write the test goes on with whatever
// bytes there are.
std::vector<uint8_t> Write(const engine::Asset& asset, EAssetFormat format) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(engine::WriteAssetBytes(asset, format, bytes, error)) << error;
  return bytes;
}

std::string JsonText(const engine::Asset& asset) {
  const auto bytes = Write(asset, EAssetFormat::Json);
  return std::string(bytes.begin(), bytes.end());
}

// Makes no expectation of its own, so tests of good and of broken files can share it. A null
// result means the file was rejected; errorOut may be left out, and otherwise receives the error
// text whether or not the read succeeded.
std::unique_ptr<engine::Asset> Read(const std::vector<uint8_t>& bytes, EAssetFormat format,
                                    std::string* errorOut = nullptr) {
  std::string error;
  auto asset = engine::ReadAssetBytes(bytes, format, error);
  if (errorOut) *errorOut = error;
  return asset;
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Holds no state: the parameter is the encoding, so each TEST_P of this suite runs once as JSON
// and once as CBOR.
class AssetFileRoundTrip : public ::testing::TestWithParam<EAssetFormat> {};

TEST_P(AssetFileRoundTrip, EveryFieldKindSurvives) {
  const auto original = sample::MakeSampleDatabase(4);
  original->m_mainClip.SetId(0x1234);
  // A list with one set and one empty reference, so both an id and the "no asset" case go through
  // the file.
  original->m_clips = {engine::AssetRef<sample::SampleClip>(engine::AssetId{5}), {}};
  // Must differ from the default of 0, or the check below could not tell a skipped member from a
  // stored one.
  original->runtimeCounter = 99;

  std::string error;
  auto loaded = Read(Write(*original, GetParam()), GetParam(), &error);
  ASSERT_NE(loaded, nullptr) << error;
  // A checked cast, since the loader has to pick the class from the type name in the file.
  auto* db = dynamic_cast<SampleDatabase*>(loaded.get());
  ASSERT_NE(db, nullptr);

  EXPECT_EQ(db->GetName(), "sample database");
  EXPECT_EQ(db->GetAssetId(), original->GetAssetId());
  EXPECT_EQ(db->m_int64, std::numeric_limits<int64_t>::min());
  // 2^64 - 1 has no exact double, so a reader that passed integers through double would fail here.
  EXPECT_EQ(db->m_uint64, std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(db->m_uint8, 255);
  EXPECT_EQ(db->m_int16, -32768);
  EXPECT_EQ(db->m_flags, 0x80000001u);
  EXPECT_EQ(db->m_pace, sample::EFootstepPace::Sprint);
  // Exact equality, not EXPECT_FLOAT_EQ: the JSON text must carry enough digits to give back the
  // very same float.
  EXPECT_EQ(db->m_poseInterval, 0.1f);
  EXPECT_EQ(db->m_precise, 1.0 / 3.0);
  EXPECT_EQ(db->m_label, original->m_label);
  EXPECT_EQ(db->m_rotation, original->m_rotation);  // stored x, y, z, w; read back in place
  EXPECT_EQ(db->m_matrix, original->m_matrix);
  EXPECT_EQ(db->m_weights, original->m_weights);
  EXPECT_EQ(db->m_mask, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(db->m_rotations, original->m_rotations);
  ASSERT_EQ(db->m_poses.size(), 4u);
  EXPECT_EQ(db->m_poses[3].m_jointPositions, original->m_poses[3].m_jointPositions);
  EXPECT_EQ(db->m_poses[2].m_curves, original->m_poses[2].m_curves);
  EXPECT_EQ(db->m_mainClip.GetId(), 0x1234u);
  EXPECT_EQ(db->m_clips[0].GetId(), 5u);
  EXPECT_EQ(db->m_clips[1].GetId(), engine::kNoAssetId);
  EXPECT_EQ(db->runtimeCounter, 0) << "undeclared members are not stored";

  // Polymorphic elements keep their concrete type, nulls stay null.
  ASSERT_EQ(db->m_tracks.size(), 4u);
  auto* favour = dynamic_cast<sample::FloatTagTrack*>(db->m_tracks[0].get());
  ASSERT_NE(favour, nullptr);
  EXPECT_EQ(favour->m_values, (std::vector<float>{0.5f, 2.f}));
  EXPECT_EQ(favour->m_ranges[1], glm::vec2(1.f, 1.25f));
  EXPECT_EQ(db->m_tracks[1], nullptr);
  ASSERT_NE(dynamic_cast<sample::FootStepTagTrack*>(db->m_tracks[2].get()), nullptr);
  // typeid, because a dynamic_cast to the base would also succeed for a derived track. This
  // element must be exactly a TagTrackBase.
  EXPECT_EQ(typeid(*db->m_tracks[3]), typeid(sample::TagTrackBase));
  ASSERT_EQ(db->m_sharedTracks.size(), 1u);
  EXPECT_NE(dynamic_cast<sample::FloatTagTrack*>(db->m_sharedTracks[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<sample::FootStepTagTrack*>(db->m_primaryTrack.get()), nullptr);

  // Nothing else differs: the re-encoded file is identical.
  EXPECT_EQ(JsonText(*db), JsonText(*original));
  EXPECT_EQ(Write(*db, EAssetFormat::Cbor), Write(*original, EAssetFormat::Cbor));
}

TEST_P(AssetFileRoundTrip, NonFiniteFloatsAreKept) {
  // JSON has no NaN or infinity; writing them as numbers would silently store null.
  SampleDatabase original;
  original.m_poseInterval = std::numeric_limits<float>::infinity();
  original.m_precise = -std::numeric_limits<double>::infinity();
  original.m_predictionTimes = {std::numeric_limits<float>::quiet_NaN(), -0.f,
                                std::numeric_limits<float>::denorm_min()};
  auto loaded = Read(Write(original, GetParam()), GetParam());
  ASSERT_NE(loaded, nullptr);
  auto& db = static_cast<SampleDatabase&>(*loaded);
  // isinf is true for both signs, so the sign is checked separately here and in the next line.
  EXPECT_TRUE(std::isinf(db.m_poseInterval) && db.m_poseInterval > 0);
  EXPECT_TRUE(std::isinf(db.m_precise) && db.m_precise < 0);
  ASSERT_EQ(db.m_predictionTimes.size(), 3u);
  // NaN compares unequal even to itself, and -0.f == 0.f holds, so EXPECT_EQ would fail on the
  // first value and miss a lost sign on the second. Hence isnan and signbit.
  EXPECT_TRUE(std::isnan(db.m_predictionTimes[0]));
  EXPECT_TRUE(std::signbit(db.m_predictionTimes[1]));
  EXPECT_EQ(db.m_predictionTimes[2], std::numeric_limits<float>::denorm_min());
}

TEST_P(AssetFileRoundTrip, LargeDatabaseOfNestedRecords) {
  const auto original = sample::MakeSampleDatabase(5000);
  auto loaded = Read(Write(*original, GetParam()), GetParam());
  ASSERT_NE(loaded, nullptr);
  auto& db = static_cast<SampleDatabase&>(*loaded);
  ASSERT_EQ(db.m_poses.size(), 5000u);
  // Each pose carries its own index in this coordinate, so the last one shows that no record was
  // dropped or shifted on the way.
  EXPECT_EQ(db.m_poses[4999].m_jointPositions[0].y, 4999.f);
  EXPECT_EQ(db.m_poses[4999].m_time, original->m_poses[4999].m_time);
}

// The lambda names the instances Json and Cbor, where gtest would otherwise number them 0 and 1.
INSTANTIATE_TEST_SUITE_P(Formats, AssetFileRoundTrip, ::testing::Values(EAssetFormat::Json, EAssetFormat::Cbor),
                         [](const auto& param) { return param.param == EAssetFormat::Json ? "Json" : "Cbor"; });

TEST(AssetFile, CborStoresNumberVectorsAsTypedArrays) {
  SampleDatabase db;
  db.m_predictionTimes = {0.25f, 0.5f};
  const auto bytes = Write(db, EAssetFormat::Cbor);
  // tag 85 (float32, little-endian), byte string of 8 bytes, then the raw floats
  const uint8_t expected[] = {0xD8, 85, 0x48, 0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x00, 0x3F};
  // 0x48 is a byte string head (0x40) with length 8. 0.25f is 0x3E800000, so low byte first it
  // reads 00 00 80 3E; 0.5f is 0x3F000000. The run is searched for, so the test does not depend on
  // which fields are written before it.
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(expected), std::end(expected)), bytes.end());
  // The self-describe tag opens the file, so its format is known from the content alone.
  ASSERT_GE(bytes.size(), 3u);
  // 0xD9 opens a tag whose number takes the next two bytes, hence the minimum of three bytes
  // above.
  EXPECT_EQ(bytes[0], 0xD9);
  EXPECT_EQ(engine::DetectAssetFormat("noextension", bytes), EAssetFormat::Cbor);
  EXPECT_EQ(engine::DetectAssetFormat("noextension", Bytes("{}")), EAssetFormat::Json);
  // The extension wins over the content: these bytes are CBOR, yet the name makes them JSON. Its
  // case does not matter.
  EXPECT_EQ(engine::DetectAssetFormat("x.JSON", bytes), EAssetFormat::Json);
}

TEST(AssetFile, MissingFieldsKeepDefaultsAndUnknownFieldsAreIgnored) {
  const std::string text = R"({"type": "SampleDatabase", "name": "old", "id": "00000000000000ab",
    "fields": {"m_startPoseId": 3, "m_retiredField": [1, 2, 3],
               "m_poses": [{"m_time": 0.5}, {}]}})";
  std::string error;
  auto loaded = Read(Bytes(text), EAssetFormat::Json, &error);
  ASSERT_NE(loaded, nullptr) << error;
  auto& db = static_cast<SampleDatabase&>(*loaded);
  // In JSON the id is hexadecimal text, so "ab" at the end gives 0xAB, or 171.
  EXPECT_EQ(db.GetAssetId(), 0xABu);
  EXPECT_EQ(db.m_startPoseId, 3);
  // Fields the file does not mention keep the value the constructor gave them.
  EXPECT_EQ(db.m_poseInterval, 0.1f);
  EXPECT_EQ(db.m_label, "default");
  ASSERT_EQ(db.m_poses.size(), 2u);
  EXPECT_EQ(db.m_poses[0].m_time, 0.5f);
  // The same rule holds inside list elements: neither record names m_clipId, and the second is
  // quite empty, yet both keep -1.
  EXPECT_EQ(db.m_poses[0].m_clipId, -1);
  EXPECT_EQ(db.m_poses[1].m_clipId, -1);
}

TEST(AssetFile, CborReadsFieldsInAnyOrderAndSkipsUnknownOnes) {
  // A map written by hand: fields reversed and an unknown one between them.
  engine::CborWriter w;
  // A map head counts key and value pairs, not single items: three pairs must follow, here type,
  // id and fields.
  w.MapHead(3);
  w.Text("type");
  w.Text("SampleDatabase");
  w.Text("id");
  // In CBOR the id is a plain integer, unlike the hexadecimal string of the JSON form.
  w.Unsigned(77);
  w.Text("fields");
  w.MapHead(3);
  w.Text("m_label");
  w.Text("reordered");
  w.Text("m_unknown");
  // The unknown value is itself a map with an array inside. The reader has to step over the whole
  // of it; stopping early would make it take "x" or an array item for the next field's key.
  w.MapHead(1);
  w.Text("x");
  w.ArrayHead(2);
  w.Float(1.f);
  w.Null();
  w.Text("m_startPoseId");
  w.Signed(-5);
  std::string error;
  auto loaded = Read(w.Buffer(), EAssetFormat::Cbor, &error);
  ASSERT_NE(loaded, nullptr) << error;
  auto& db = static_cast<SampleDatabase&>(*loaded);
  EXPECT_EQ(db.m_label, "reordered");
  EXPECT_EQ(db.m_startPoseId, -5);
  EXPECT_EQ(db.GetAssetId(), 77u);
}

TEST(AssetFile, CborAcceptsOtherNumberEncodings) {
  // Hand-written or foreign encoders may use half floats, integers for floats and plain arrays.
  engine::CborWriter w;
  w.MapHead(2);
  w.Text("type");
  w.Text("SampleDatabase");
  w.Text("fields");
  w.MapHead(3);
  w.Text("m_poseInterval");
  // 0xF9 heads a half float. 0x3C00 has sign 0, exponent 15 (equal to the bias) and no fraction
  // bits, which makes 1.0. The bytes go straight into the buffer, after the key that was just
  // written.
  w.Buffer().insert(w.Buffer().end(), {0xF9, 0x3C, 0x00});  // half float 1.0
  w.Text("m_precise");
  w.Signed(-3);
  w.Text("m_predictionTimes");
  // An untagged array in place of the typed one, with an integer and a double side by side; each
  // element is converted to float by itself.
  w.ArrayHead(2);
  w.Unsigned(1);
  w.Double(2.5);
  std::string error;
  auto loaded = Read(w.Buffer(), EAssetFormat::Cbor, &error);
  ASSERT_NE(loaded, nullptr) << error;
  auto& db = static_cast<SampleDatabase&>(*loaded);
  EXPECT_EQ(db.m_poseInterval, 1.f);
  EXPECT_EQ(db.m_precise, -3.0);
  EXPECT_EQ(db.m_predictionTimes, (std::vector<float>{1.f, 2.5f}));
}

TEST(AssetFile, SmallFilesCannotClaimHugeMemory) {
  // Four million one-byte empty records would need far more memory than a 4 MB file may cost.
  engine::CborWriter w;
  w.MapHead(2);
  w.Text("type");
  w.Text("SampleDatabase");
  w.Text("fields");
  w.MapHead(1);
  w.Text("m_poses");
  const size_t count = 4u << 20;
  w.ArrayHead(count);
  // 0xA0 is an empty map, so each byte is a complete record and the array really has the 4,194,304
  // items it claims. The check of length against remaining bytes therefore passes, and only the
  // memory limit can stop the load.
  w.Buffer().resize(w.Buffer().size() + count, 0xA0);
  std::string error;
  EXPECT_EQ(Read(w.Buffer(), EAssetFormat::Cbor, &error), nullptr);
  EXPECT_EQ(error, "field m_poses: element counts need more memory than a file of this size may use");
}

TEST(AssetFile, MissingIdIsGenerated) {
  auto loaded = Read(Bytes(R"({"type": "SampleClip"})"), EAssetFormat::Json);
  ASSERT_NE(loaded, nullptr);
  // Leaving the id out is allowed and yields a fresh one, whereas an explicit id of "0" is an
  // error in the table of broken files. The "fields" object may be absent too.
  EXPECT_NE(loaded->GetAssetId(), engine::kNoAssetId);
  EXPECT_EQ(loaded->GetName(), "");
}

// what names the case in the test listing; error is the complete message, compared exactly, so
// rewording a message in the loader means changing it here too.
struct BrokenJson {
  const char* what;
  std::string text;
  std::string error;
};

// Keeps ctest's listing readable: a case prints as its name, not as raw bytes.
void PrintTo(const BrokenJson& c, std::ostream* os) { *os << c.what; }

class AssetFileBrokenJson : public ::testing::TestWithParam<BrokenJson> {};

TEST_P(AssetFileBrokenJson, GivesOneErrorAndNoAsset) {
  std::string error;
  auto loaded = Read(Bytes(GetParam().text), EAssetFormat::Json, &error);
  EXPECT_EQ(loaded, nullptr);
  EXPECT_EQ(error, GetParam().error);
}

// Wraps the given text in a valid header, so that an error can only come from the fields. Pass the
// members without the outer braces, as in "m_int8": 128.
std::string Db(const std::string& fields) {
  return R"({"type": "SampleDatabase", "name": "db", "id": "0000000000000001", "fields": {)" + fields + "}}";
}

// Many values sit just past a limit: 128 is one more than an int8 holds, and 4294967296 is 2^32,
// which would turn into a harmless-looking 0 if cut to 32 bits. The truncated text has 52
// characters, so its error names column 53; editing that text moves the number. The wording after
// "invalid JSON:" comes from the JSON library.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssetFileBrokenJson,
    ::testing::Values(
        BrokenJson{"empty", " \n", "empty file"},
        BrokenJson{"truncated", R"({"type": "SampleDatabase", "fields": {"m_ids": [1, 2)",
                   "invalid JSON: parse error at line 1, column 53: syntax error while parsing array - unexpected end "
                   "of input; expected ']'"},
        BrokenJson{"not an object", "[1, 2]", "expected a JSON object, got array"},
        BrokenJson{"no type", R"({"name": "x"})", "no asset type"},
        BrokenJson{"type not a string", R"({"type": 5})", "type: expected string, got number"},
        BrokenJson{"unknown type", R"({"type": "NoSuchAsset"})", "unknown asset type 'NoSuchAsset'"},
        BrokenJson{"bad id", R"({"type": "SampleClip", "id": "xyz"})", "id: invalid asset id 'xyz'"},
        BrokenJson{"zero id", R"({"type": "SampleClip", "id": "0"})", "id: invalid asset id '0'"},
        BrokenJson{"fields not an object", R"({"type": "SampleClip", "fields": []})",
                   "fields: expected object, got array"},
        BrokenJson{"wrong type in a record", Db(R"("m_poses": [{}, {}, {}, {"m_time": "soon"}])"),
                   "field m_poses[3].m_time: expected number, got string"},
        BrokenJson{"float for an integer", Db(R"("m_startPoseId": 1.5)"),
                   "field m_startPoseId: expected integer, got number 1.5"},
        BrokenJson{"int8 out of range", Db(R"("m_int8": 128)"), "field m_int8: value 128 out of range for int8"},
        BrokenJson{"negative unsigned", Db(R"("m_uint16": -1)"), "field m_uint16: value -1 out of range for uint16"},
        BrokenJson{"enum out of range", Db(R"("m_pace": 4294967296)"),
                   "field m_pace: value 4294967296 out of range for int32"},
        BrokenJson{"float out of range", Db(R"("m_poseInterval": 1e300)"),
                   "field m_poseInterval: value 1e+300 out of range for float"},
        BrokenJson{"bool as number", Db(R"("m_enabledFlag": 1)"), "field m_enabledFlag: expected boolean, got number"},
        BrokenJson{"vec3 too short", Db(R"("m_vec3": [1, 2])"),
                   "field m_vec3: expected array of 3 numbers, got array of 2"},
        BrokenJson{"std::array size", Db(R"("m_weights": [1, 2, 3])"), "field m_weights: expected 4 elements, got 3"},
        BrokenJson{"nested vector element", Db(R"("m_poses": [{"m_curves": [[1], [2, "x"]]}])"),
                   "field m_poses[0].m_curves[1][1]: expected number, got string"},
        BrokenJson{"unknown record type", Db(R"("m_tracks": [null, {"type": "LaserTrack", "fields": {}}])"),
                   "field m_tracks[1]: unknown record type 'LaserTrack'"},
        BrokenJson{"record without type", Db(R"("m_primaryTrack": {"fields": {}})"),
                   "field m_primaryTrack: element has no type"},
        BrokenJson{"derived field wrong",
                   Db(R"("m_tracks": [{"type": "FloatTagTrack", "fields": {"m_values": [1, true]}}])"),
                   "field m_tracks[0].m_values[1]: expected number, got boolean"},
        BrokenJson{"reference not an id", Db(R"("m_mainClip": 12)"),
                   "field m_mainClip: expected asset id or null, got number"},
        BrokenJson{"reference bad hex", Db(R"("m_clips": ["00zz"])"), "field m_clips[0]: invalid asset id '00zz'"},
        BrokenJson{"deep nesting", std::string(300, '[') + std::string(300, ']'), "nesting deeper than 128 levels"}),
    [](const auto& param) {
      // gtest accepts only letters, digits and underscores in a parameter name, so "std::array
      // size" becomes std__array_size. Names must also stay unique, so two cases may not differ in
      // punctuation alone. The cast is needed because isalnum is undefined for negative char
      // values.
      std::string name = param.param.what;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST(AssetFile, BrokenCborFilesGiveOneErrorAndNoAsset) {
  // The one valid file that the patched and truncated cases start from. Both lambdas below refer
  // to it and leave it unchanged.
  const auto good = Write(*sample::MakeSampleDatabase(3), EAssetFormat::Cbor);
  // Overwrites as many bytes as the replacement has, on a copy, so the file keeps its length. It
  // does not look at how long the item at that place is; the load is expected to stop at the
  // changed field before reading further.
  auto patched = [&](size_t at, std::vector<uint8_t> replacement) {
    auto bytes = good;
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                bytes.begin() + static_cast<std::ptrdiff_t>(at + replacement.size()));
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), replacement.begin(), replacement.end());
    return bytes;
  };
  auto find = [&](const std::string& key) {
    // A CBOR text of up to 23 bytes has a one-byte head of 0x60 plus its length; longer keys would
    // need another head. For m_predictionTimes, 17 characters, it is 0x71. With the head in the
    // needle, a key cannot match the tail of a longer name.
    const std::string needle = std::string(1, static_cast<char>(0x60 + key.size())) + key;
    const auto it = std::search(good.begin(), good.end(), needle.begin(), needle.end());
    EXPECT_NE(it, good.end()) << key;
    return static_cast<size_t>(it - good.begin()) + needle.size();  // the value after the key
  };

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string error;
  };
  engine::CborWriter hugeArray;
  hugeArray.MapHead(2);
  hugeArray.Text("type");
  hugeArray.Text("SampleDatabase");
  hugeArray.Text("fields");
  hugeArray.MapHead(1);
  hugeArray.Text("m_poses");
  // Only the head is written, with no items behind it: 0xFFFFFFFFFF is the 1099511627775 in the
  // expected message, against 0 bytes left.
  hugeArray.Head(engine::cbor::kArray, 0xFFFFFFFFFFull);
  engine::CborWriter hugeText;
  hugeText.MapHead(1);
  hugeText.Text("type");
  // 2^62 bytes are claimed and none follow. This fails while reading the type, before any field is
  // open, so the message has no "field" prefix.
  hugeText.Head(engine::cbor::kText, 1ull << 62);
  // 0x81 is an array of one item, so this makes 200 nested arrays. The final 0x01 closes the
  // innermost one properly, leaving the depth as the only thing wrong.
  std::vector<uint8_t> deep(200, 0x81);  // [[[[...
  deep.push_back(0x01);

  // The first cut keeps 5 bytes of the value: two for the tag, one for the byte string head and
  // two of its 16 data bytes. The second takes off one byte and expects m_clips in the message, so
  // m_clips has to remain the last field written. 0xF5 is true, and tag 86 marks doubles where
  // floats (85) are due.
  const std::vector<Case> cases = {
      {"empty", {}, "empty file"},
      {"truncated in a typed array",
       std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(find("m_predictionTimes") + 5)),
       "field m_predictionTimes: byte string of 16 bytes runs past the end of the data"},
      {"truncated at the end", std::vector<uint8_t>(good.begin(), good.end() - 1),
       "field m_clips: unexpected end of data at byte " + std::to_string(good.size() - 1)},
      {"trailing bytes",
       [&] {
         // The added 0 is a valid CBOR integer by itself, so decoding alone would not object; the
         // reader has to check that nothing follows the asset.
         auto b = good;
         b.push_back(0);
         return b;
       }(),
       "unexpected data after the asset at byte " + std::to_string(good.size())},
      {"wrong kind", patched(find("m_startPoseId"), {0xF5}), "field m_startPoseId: expected integer, got boolean"},
      {"int8 out of range", patched(find("m_int8"), {0x18, 200}), "field m_int8: value 200 out of range for int8"},
      {"typed array of the wrong element", patched(find("m_predictionTimes"), {0xD8, 86}),
       "field m_predictionTimes: expected typed array tag 85, got tag 86"},
      {"hostile array length", hugeArray.Buffer(),
       "field m_poses: array of 1099511627775 items is longer than the remaining 0 bytes"},
      {"hostile string length", hugeText.Buffer(), "string of 4611686018427387904 bytes runs past the end of the data"},
      {"indefinite length", {0xBF, 0xFF}, "indefinite-length item at byte 0 (not supported)"},
      {"not a map", {0x83, 1, 2, 3}, "expected a CBOR map, got array"},
      {"deep nesting",
       [&] {
         // The nested arrays hang under a key the loader does not know, so the depth limit must
         // also hold while a value is merely skipped.
         engine::CborWriter w;
         w.MapHead(2);
         w.Text("type");
         w.Text("SampleClip");
         w.Text("other");
         auto b = w.Buffer();
         b.insert(b.end(), deep.begin(), deep.end());
         return b;
       }(),
       "nesting deeper than 64 levels"},
  };
  for (const auto& c : cases) {
    std::string error;
    // EXPECT with the case's name, so one failing case does not hide the ones after it.
    EXPECT_EQ(Read(c.bytes, EAssetFormat::Cbor, &error), nullptr) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

TEST(AssetFile, UnregisteredPolymorphicElementFailsTheSave) {
  // Derives from a registered base but is never registered itself, so the writer has no type name
  // to store for it.
  struct Stranger : sample::TagTrackBase {};
  SampleDatabase db;
  // A registered track comes first, so the error must point at index 1 and not just at the list.
  db.m_tracks.push_back(std::make_unique<sample::FloatTagTrack>());
  db.m_tracks.push_back(std::make_unique<Stranger>());
  for (auto format : {EAssetFormat::Json, EAssetFormat::Cbor}) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(engine::WriteAssetBytes(db, format, bytes, error));
    // rfind from position 0 that returns 0 means "starts with". The type name between the two
    // checked parts is left open.
    EXPECT_EQ(error.rfind("field m_tracks[1]: record type '", 0), 0u) << error;
    EXPECT_NE(error.find("' is not registered"), std::string::npos) << error;
  }
}

TEST(AssetFile, CloneIsDeepAndKeepsConcreteTypes) {
  auto original = sample::MakeSampleDatabase(2);
  original->m_mainClip.SetId(42);
  original->runtimeCounter = 5;
  auto copy = original->Clone();
  ASSERT_NE(copy, nullptr);
  auto& db = static_cast<SampleDatabase&>(*copy);
  // A clone is an asset of its own and gets a new id, while its name is kept.
  EXPECT_NE(db.GetAssetId(), original->GetAssetId());
  EXPECT_EQ(db.GetName(), original->GetName());
  EXPECT_FALSE(db.IsEnabled());
  // Undeclared members are not cloned, just as they are not saved: the original holds 5, the copy
  // starts at 0.
  EXPECT_EQ(db.runtimeCounter, 0);
  EXPECT_EQ(db.m_mainClip.GetId(), 42u);
  ASSERT_NE(dynamic_cast<sample::FloatTagTrack*>(db.m_tracks[0].get()), nullptr);
  // The owned tracks are new objects, also those held by shared pointers, whereas the clip
  // reference above is copied as an id.
  EXPECT_NE(db.m_tracks[0].get(), original->m_tracks[0].get());
  EXPECT_NE(db.m_sharedTracks[0].get(), original->m_sharedTracks[0].get());
  // Writing to the copy shows that no storage is shared: the original must still read 0.5f and 1.f
  // afterwards.
  static_cast<sample::FloatTagTrack&>(*db.m_tracks[0]).m_values[0] = 9.f;
  db.m_poses[0].m_costs[0] = 9.f;
  EXPECT_EQ(static_cast<sample::FloatTagTrack&>(*original->m_tracks[0]).m_values[0], 0.5f);
  EXPECT_EQ(original->m_poses[0].m_costs[0], 1.f);
  // Same content apart from the id.
  db.SetAssetId(original->GetAssetId());
  // The two edited values are put back, so any difference left in the text would be a field the
  // clone lost or altered.
  static_cast<sample::FloatTagTrack&>(*db.m_tracks[0]).m_values[0] = 0.5f;
  db.m_poses[0].m_costs[0] = 1.f;
  EXPECT_EQ(JsonText(db), JsonText(*original));
}

TEST(AssetFile, SummaryListsFieldsWithKindsSizesAndValues) {
  auto db = sample::MakeSampleDatabase(3);
  const engine::AssetSummary summary = engine::SummarizeAsset(*db);
  EXPECT_EQ(summary.type, "SampleDatabase");
  EXPECT_EQ(summary.name, "sample database");
  // An unknown name is recorded as a failure and gives an empty summary, so the remaining checks
  // still run. The result is a copy, not a reference into the summary.
  auto field = [&](const std::string& name) {
    for (const auto& f : summary.fields)
      if (f.name == name) return f;
    ADD_FAILURE() << name;
    return engine::FieldSummary{};
  };
  EXPECT_EQ(field("m_poseInterval").kind, "float");
  // The shortest text that reads back as the same float, not 0.100000001.
  EXPECT_EQ(field("m_poseInterval").value.ToText(), "0.1");
  EXPECT_EQ(field("m_startPoseId").value.ToText(), "7");
  EXPECT_EQ(field("m_int64").kind, "int64");
  EXPECT_EQ(field("m_pace").kind, "enum");
  // Enums are shown by number, not by name.
  EXPECT_EQ(field("m_pace").value.ToText(), "2");
  EXPECT_EQ(field("m_vec2").value.ToText(), "(1.5, -2)");
  EXPECT_EQ(field("m_rotation").kind, "quat");
  EXPECT_EQ(field("m_matrix").kind, "mat4");
  EXPECT_EQ(field("m_weights").kind, "array<float,4>");
  EXPECT_EQ(field("m_poses").kind, "list<record>");
  EXPECT_EQ(field("m_poses").size, 3);
  EXPECT_EQ(field("m_tracks").kind, "list<object>");
  EXPECT_EQ(field("m_tracks").size, 4);
  EXPECT_EQ(field("m_mainClip").kind, "ref");
  // This test sets no clip, so the reference is empty and shown as null; a polymorphic object is
  // shown by its concrete type name instead.
  EXPECT_EQ(field("m_mainClip").value.ToText(), "null");
  EXPECT_EQ(field("m_primaryTrack").kind, "object");
  EXPECT_EQ(field("m_primaryTrack").value.ToText(), "FootStepTagTrack");
  // Counts the declared fields of the sample class, so adding or removing one there means changing
  // this number.
  EXPECT_EQ(summary.fields.size(), 31u);
  ASSERT_EQ(summary.details.size(), 1u);
  EXPECT_EQ(summary.DetailText("poses"), "3");
  EXPECT_TRUE(summary.errors.empty());

  // The JSON form is typed: numbers, booleans and null as such, vectors as arrays.
  const nlohmann::json json = engine::SummaryToJson(summary);
  std::map<std::string, nlohmann::json> values;
  // Entries without a value are left out, so the map holds only fields that have one to show.
  for (const auto& f : json["fields"])
    if (f.contains("value")) values[f["name"]] = f["value"];
  EXPECT_EQ(values["m_enabledFlag"], false);
  EXPECT_EQ(values["m_startPoseId"], 7);
  // Compared as double: 0.1f merely widened would be 0.10000000149 and fail, so the number written
  // must be the short decimal form.
  EXPECT_EQ(values["m_poseInterval"], 0.1);
  EXPECT_EQ(values["m_pace"], 2);
  // An array of two numbers here, where ToText gives the string "(1.5, -2)".
  EXPECT_EQ(values["m_vec2"], nlohmann::json({1.5, -2.0}));
  EXPECT_EQ(values["m_mainClip"], nullptr);
  EXPECT_EQ(values["m_primaryTrack"], "FootStepTagTrack");
  EXPECT_EQ(json["details"]["poses"], 3);
  // With no errors the key is still present and holds an empty array, not null.
  EXPECT_EQ(json["errors"], nlohmann::json::array());
}

}  // namespace
