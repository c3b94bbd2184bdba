/*
 * Gives App's defaulted constructors, move assignment and destructor their one definition.
 */
#include "app/app.hpp"

namespace vorlan {

App::App() = default;
App::App(App&& other) noexcept = default;
App& App::operator=(App&& other) noexcept = default;
App::~App() = default;

}  // namespace vorlan
