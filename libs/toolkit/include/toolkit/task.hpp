#pragma once
// Tasks: what an update asks the runtime to do, as inspectable data.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <toolkit/operation.hpp>
#include <toolkit/picture.hpp>

namespace toolkit {

template <class Message>
struct Task {
  using message_type = Message;
  struct None {};
  struct Batch {
    std::vector<Task> tasks;
  };
  // A message delivered through the queue, after those already waiting.
  struct Send {
    Message message;
  };
  // Work on the thread pool; its result (if any) comes back as a message. For
  // short work: the pool is shared and a blocked worker holds a slot.
  struct Perform {
    std::function<std::optional<Message>()> work;
  };
  // Work on a new thread of its own, for work that may block for minutes (a web
  // request). Delivers exactly one message: the work's result, or `fallback` when
  // the work throws or no thread can be started. The work is held by a shared
  // pointer so that the task stays copyable with move-only work; the first
  // execution takes it, any copy executed later does nothing.
  struct Thread {
    std::shared_ptr<std::move_only_function<Message()>> work;
    Message fallback;
  };
  struct Widget {
    WidgetOp op;
  };
  struct Window {
    WindowOp op;
  };
  struct Screenshot {
    std::function<Message(Picture)> then;
  };
  struct ReadClipboard {
    std::function<Message(std::optional<std::string>)> then;
  };
  struct WriteClipboard {
    std::string text;
  };
  struct PickFile {
    FileDialog dialog;
    std::function<Message(std::optional<std::filesystem::path>)> then;
  };
  struct Ask {
    Question question;
    std::function<Message(std::optional<std::size_t>)> then;
  };
  // The text an input shows (UserInterface::text_of), read from the view of the newest state.
  struct ReadText {
    std::string id;
    std::function<Message(std::optional<std::string>)> then;
  };
  // Resizes the window to `size` (as Settings::size: logical pixels at the interface scale),
  // leaving full screen or a maximised state first.
  struct ResizeWindow {
    Size size;
  };
  struct QueryColorScheme {
    std::function<Message(ColorScheme)> then;
  };
  struct Exit {};

  using Value =
      std::variant<None, Batch, Send, Perform, Thread, Widget, Window, Screenshot, ReadClipboard,
                   WriteClipboard, PickFile, Ask, ReadText, ResizeWindow, QueryColorScheme, Exit>;
  Value value;

  bool is_none() const { return std::holds_alternative<None>(value); }
  template <class T>
  const T* get() const {
    return std::get_if<T>(&value);
  }

  static Task none() { return {None{}}; }
  static Task batch(std::vector<Task> tasks) {
    std::erase_if(tasks, [](const Task& t) { return t.is_none(); });
    if (tasks.empty()) return none();
    if (tasks.size() == 1) return std::move(tasks.front());
    return {Batch{std::move(tasks)}};
  }
  static Task send(Message m) { return {Send{std::move(m)}}; }
  // `work` returns std::optional<Message>; it may be move-only.
  template <class F>
  static Task perform(F work) {
    if constexpr (std::is_copy_constructible_v<F>) {
      return {Perform{std::function<std::optional<Message>()>(std::move(work))}};
    } else {
      auto shared = std::make_shared<F>(std::move(work));
      return {Perform{[shared]() -> std::optional<Message> { return (*shared)(); }}};
    }
  }
  // `work` returns a Message; it may be move-only and it runs at most once.
  template <class F>
  static Task thread(F work, Message fallback) {
    return {Thread{std::make_shared<std::move_only_function<Message()>>(std::move(work)),
                   std::move(fallback)}};
  }
  static Task widget(WidgetOp op) { return {Widget{std::move(op)}}; }
  static Task focus(std::string id) { return widget(op::Focus{std::move(id)}); }
  static Task focus_next() { return widget(op::FocusNext{}); }
  static Task focus_previous() { return widget(op::FocusPrevious{}); }
  static Task select_all(std::string id) { return widget(op::SelectAll{std::move(id)}); }
  static Task select_range(std::string id, std::size_t start, std::size_t end) {
    return widget(op::SelectRange{std::move(id), start, end});
  }
  static Task move_cursor_to(std::string id, std::size_t position) {
    return widget(op::MoveCursor{std::move(id), op::MoveCursor::To::Position, position});
  }
  static Task move_cursor_to_end(std::string id) {
    return widget(op::MoveCursor{std::move(id), op::MoveCursor::To::End, 0});
  }
  static Task move_cursor_to_front(std::string id) {
    return widget(op::MoveCursor{std::move(id), op::MoveCursor::To::Front, 0});
  }
  static Task scroll_to(std::string id, std::optional<float> x, std::optional<float> y) {
    return widget(op::ScrollTo{std::move(id), x, y});
  }
  static Task scroll_by(std::string id, Vector delta) {
    return widget(op::ScrollBy{std::move(id), delta});
  }
  static Task window(WindowOp op) { return {Window{op}}; }
  static Task screenshot(std::function<Message(Picture)> then) {
    return {Screenshot{std::move(then)}};
  }
  static Task read_clipboard(std::function<Message(std::optional<std::string>)> then) {
    return {ReadClipboard{std::move(then)}};
  }
  static Task write_clipboard(std::string text) { return {WriteClipboard{std::move(text)}}; }
  static Task pick_file(FileDialog dialog,
                        std::function<Message(std::optional<std::filesystem::path>)> then) {
    return {PickFile{std::move(dialog), std::move(then)}};
  }
  static Task ask(Question question, std::function<Message(std::optional<std::size_t>)> then) {
    return {Ask{std::move(question), std::move(then)}};
  }
  static Task read_text(std::string id, std::function<Message(std::optional<std::string>)> then) {
    return {ReadText{std::move(id), std::move(then)}};
  }
  static Task resize_window(Size size) { return {ResizeWindow{size}}; }
  static Task color_scheme(std::function<Message(ColorScheme)> then) {
    return {QueryColorScheme{std::move(then)}};
  }
  static Task exit() { return {Exit{}}; }
};

}  // namespace toolkit
