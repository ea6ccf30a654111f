// Class names at run time, as the code spells them: "TInstallFile", without
// namespaces or template arguments. Used where behaviour or a message names a
// class (a class recognised by its name, a message naming the class asked for).
//   ClassNameOf(type_info), ClassNameOf<T>(), ClassName(object)
#pragma once

#include <string>
#include <typeinfo>

namespace rtl {

std::string ClassNameOf(const std::type_info& Type);

template <class T>
std::string ClassNameOf()
{
    return ClassNameOf(typeid(T));
}

// The name of Object's dynamic class.
template <class T>
std::string ClassName(const T& Object)
{
    return ClassNameOf(typeid(Object));
}

}  // namespace rtl
