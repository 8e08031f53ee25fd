#pragma once
// The unqualified name of a class ("InstanceManager" for Krothals::InstanceManager), for object
// names and log lines.
#include <string>
#include <typeinfo>

namespace Krothals {

std::string TypeName(const std::type_info& type);

template <class T>
std::string TypeName() {
  return TypeName(typeid(T));
}

}  // namespace Krothals
