/*
 * Formats a failure as text; a record name brings the offset along, even offset 0.
 */
#include "platform/nrbf/Error.h"

namespace nrbf {

std::string Error::What() const {
  if (Record.empty()) return Offset == 0 ? Message : "offset " + std::to_string(Offset) + ": " + Message;
  return "offset " + std::to_string(Offset) + " (" + Record + "): " + Message;
}

}  // namespace nrbf
