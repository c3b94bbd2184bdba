#include <vorlan_store/error.hpp>

#include <fmt/format.h>

namespace vorlan_store {

std::string message(const StoreError& error) {
  struct Text {
    std::string operator()(const StoreError::Sqlite& e) const { return e.detail; }
    std::string operator()(const StoreError::NewerFormat& e) const {
      return fmt::format("this file was made by a newer version of Vorlan (format {})", e.format);
    }
    std::string operator()(const StoreError::NotAScript&) const {
      return "this is not a Vorlan script";
    }
  };
  return std::visit(Text{}, error.value);
}

}  // namespace vorlan_store
