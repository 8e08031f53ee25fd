#include "TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Krothals {

std::string TypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // Drop the namespaces of the class itself, not those inside template arguments.
  const size_t open = name.find('<');
  const size_t scope = name.rfind("::", open);
  if (scope != std::string::npos) name.erase(0, scope + 2);
  return name;
}

}  // namespace Krothals
