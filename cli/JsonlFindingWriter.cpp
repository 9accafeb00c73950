#include "cli/JsonlFindingWriter.h"

#include <nlohmann/json.hpp>

#include "cli/Base64.h"
#include "engine/FindingKinds.h"
#include "platform/Cp932.h"
#include "platform/Utf8.h"

namespace {

// The name of the encoding of kind number `kind`; "unknown" for a number no
// kind has.
const char* EncodingName(std::int32_t kind) {
  const FindingKind* found = FindFindingKind(kind);
  return found ? found->encoding : "unknown";
}

}  // namespace

void CJsonlFindingWriter::Write(const CResultRecord& record) {
  const bool validPath = utf8::IsValid(record.m_strFile);
  nlohmann::ordered_json line;
  line["file"] = validPath ? record.m_strFile : utf8::Sanitize(record.m_strFile);
  line["offset"] = record.m_nOffset;
  line["kind"] = record.m_nKind;
  line["encoding"] = EncodingName(record.m_nKind);
  line["label"] = cp932::LabelToUtf8(record.m_strLabel);
  if (!validPath) line["file_bytes"] = Base64Encode(record.m_strFile);
  // Every string is valid UTF-8 by now; replacing instead of throwing keeps a
  // stray byte from ending the scan all the same.
  m_output.Write(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
                 "\n");
}
