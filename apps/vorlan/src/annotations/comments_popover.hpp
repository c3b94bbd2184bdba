#pragma once
// The comments popover's pieces: the compose heading, the filter of listed comments and the
// list's height.
#include <string>
#include <vector>

#include "annotations/comments.hpp"
#include "app/app.hpp"

namespace vorlan::view {

std::string compose_heading(bool urdu, const comments::Panel& panel);
// All comments while resolved ones are shown, else the open ones; order kept.
std::vector<comments::Located> visible_comments(std::vector<comments::Located> all,
                                                const comments::Panel& panel);
float comment_list_cap(float viewport_height);

}  // namespace vorlan::view
