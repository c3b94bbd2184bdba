// Pictures as OpenGL textures.
//
// Frame: begin_frame -> draw per picture (texture brought up to date by the
// upload plan, then one four-vertex strip into the picture's bounds, cut by
// the scissor to the clip) -> end_frame drops the textures of undrawn keys.
#include <toolkit/gl_pictures.hpp>

#include <malloc.h>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>
#include <QPainter>
#include <QThreadPool>

#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <toolkit/picture_upload.hpp>

#include "picture_detail.hpp"

namespace toolkit {

namespace {

// The strip's corners come from the vertex index, so no vertex buffer is bound;
// texture row 0 lands at the top of the viewport. `span` is how many times the
// texture's width and height the viewport holds: 1 scales it over the viewport;
// above 1 the texture keeps one texel a pixel and its edge repeats past it.
constexpr const char* kVertex = R"(
out vec2 uv;
uniform vec2 span;
void main() {
  vec2 corners[4] = vec2[4](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(1.0, 1.0));
  vec2 p = corners[gl_VertexID];
  gl_Position = vec4(p, 0.0, 1.0);
  uv = vec2((p.x + 1.0) * 0.5, (1.0 - p.y) * 0.5) * span;
}
)";

// The bytes are uploaded as they are, four to a texel, and read here in their own order: the
// texel's red holds the picture's first byte. Straight colours are multiplied by their alpha; the
// result, premultiplied, is blended over what lies under the picture. No colour-space conversion.
constexpr const char* kFragment = R"(
in vec2 uv;
out vec4 colour;
uniform sampler2D page;
uniform int order;  // 0: red, green, blue, alpha, straight; 1: blue, green, red, alpha,
                    // premultiplied; 2: alpha, red, green, blue, premultiplied
void main() {
  vec4 t = texture(page, uv);
  if (order == 1)
    colour = t.bgra;
  else if (order == 2)
    colour = t.gbar;
  else
    colour = vec4(t.rgb * t.a, t.a);
}
)";

// The shader's `order` for a picture's bytes.
int order_of(PixelFormat format) {
  if (format != PixelFormat::Argb32Premultiplied) return 0;
  return std::endian::native == std::endian::little ? 1 : 2;
}

struct Texture {
  GLuint id = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t uploaded = 0;  // picture version last written; 0: nothing yet
};

// A driver that keeps textures in the process's memory (Mesa's software one) gives a deleted
// texture's bytes back to the C library's heap, which keeps them among what it holds: after
// pages seen at four times the zoom and paged back at one, some thirty megabytes the window no
// longer draws, which only a trim gives back. The heap is trimmed on a pool thread once textures
// of `kTrimAfterBytes` have been deleted since the last trim (at once after a new zoom or a page
// turned at a high one, every twenty pages or so scrolled at the usual zoom), and at the first
// frame that deletes none once `kTrimAtRestBytes` have (the scrolling has stopped). A trim of the
// heap a 20 MB script makes takes some 3 ms, in which the window's own allocations may wait.
constexpr std::uint64_t kTrimAfterBytes = std::uint64_t(64) << 20;
constexpr std::uint64_t kTrimAtRestBytes = std::uint64_t(8) << 20;

void trim_elsewhere() {
  QThreadPool::globalInstance()->start([] { ::malloc_trim(0); });
}

}  // namespace

struct GlPictureRenderer::Impl {
  enum class State : std::uint8_t { Unbuilt, Ready, Broken };
  State state = State::Unbuilt;
  QOpenGLFunctions gl;
  bool gles = false;
  GLint max_size = 0;
  std::unique_ptr<QOpenGLShaderProgram> program;
  std::unique_ptr<QOpenGLVertexArrayObject> vao;
  std::unordered_map<std::uint64_t, Texture> textures;
  std::unordered_set<std::uint64_t> used;
  bool keep_undrawn = false;  // this frame: a screen hides pictures that show again after it
  std::unordered_set<std::uint64_t> shown;  // drawn in the last frame that no screen hid
  std::unordered_map<std::uint64_t, std::uint64_t> refused;
  PictureStats stats;
  std::uint64_t deleted_bytes = 0;         // of textures deleted since the heap was last trimmed
  std::uint64_t deleted_before_frame = 0;  // deleted_bytes as the frame began

  QPainter* painter = nullptr;
  int target_width = 0;
  int target_height = 0;
  float ratio = 1;

  bool build();
  Texture* texture_for(const Picture& picture, bool& fresh);
  void upload(Texture& t, const Pixels& px, bool fresh);
  void drop(Texture& t) {
    if (t.id) {
      gl.glDeleteTextures(1, &t.id);
      deleted_bytes += std::uint64_t(t.width) * t.height * 4;
    }
    t.id = 0;
  }
};

bool GlPictureRenderer::Impl::build() {
  if (state != State::Unbuilt) return state == State::Ready;
  state = State::Broken;
  QOpenGLContext* context = QOpenGLContext::currentContext();
  if (!context) return false;
  gl.initializeOpenGLFunctions();
  gles = context->isOpenGLES();
  const QByteArray version =
      gles ? "#version 300 es\nprecision mediump float;\n" : "#version 130\n";
  program = std::make_unique<QOpenGLShaderProgram>();
  if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, version + kVertex) ||
      !program->addShaderFromSourceCode(QOpenGLShader::Fragment, version + kFragment) ||
      !program->link()) {
    qWarning("toolkit: the picture shaders did not build; pictures are painted in software: %s",
             qPrintable(program->log()));
    program.reset();
    return false;
  }
  program->bind();
  program->setUniformValue("page", 0);
  program->release();
  vao = std::make_unique<QOpenGLVertexArrayObject>();
  vao->create();  // absent on old contexts, where attribute-less drawing needs none
  gl.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  state = State::Ready;
  return true;
}

Texture* GlPictureRenderer::Impl::texture_for(const Picture& picture, bool& fresh) {
  const Pixels& px = *picture.pixels;
  Texture& t = textures[picture.key];
  fresh = t.id == 0 || t.width != px.width || t.height != px.height;
  if (!fresh) return &t;
  drop(t);
  gl.glGenTextures(1, &t.id);
  gl.glBindTexture(GL_TEXTURE_2D, t.id);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Whole rows of four bytes, in the picture's own order: no row padding to undo, no swizzle.
  gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl.glTexImage2D(GL_TEXTURE_2D, 0, gles ? GL_RGBA : GL_RGBA8, GLsizei(px.width),
                  GLsizei(px.height), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  t.width = px.width;
  t.height = px.height;
  t.uploaded = 0;
  return &t;
}

void GlPictureRenderer::Impl::upload(Texture& t, const Pixels& px, bool fresh) {
  const UploadPlan plan = plan_upload(px, fresh, t.uploaded);
  if (plan.rows.empty()) {
    t.uploaded = px.version;
    return;
  }
  gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  for (const RowSpan& r : plan.rows) {
    gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, GLint(r.start), GLsizei(px.width),
                       GLsizei(r.end - r.start), GL_RGBA, GL_UNSIGNED_BYTE,
                       px.rgba.data() + std::size_t(r.start) * px.width * 4);
    stats.rows_uploaded += r.end - r.start;
  }
  if (plan.whole)
    ++stats.whole_uploads;
  else
    stats.range_uploads += plan.rows.size();
  t.uploaded = px.version;
}

GlPictureRenderer::GlPictureRenderer() : impl_(std::make_unique<Impl>()) {}
GlPictureRenderer::~GlPictureRenderer() = default;

void GlPictureRenderer::begin_frame(QPainter* painter, int target_width, int target_height,
                                    float device_ratio) {
  Impl& d = *impl_;
  d.painter = painter;
  d.target_width = target_width;
  d.target_height = target_height;
  d.ratio = device_ratio > 0 ? device_ratio : 1;
}

bool GlPictureRenderer::draw(const Picture& picture, Rect b, Rect clip) {
  Impl& d = *impl_;
  if (detail::refuse_picture(d.refused, picture)) {
    ++d.stats.refused;
    return true;  // nothing to show, and nothing for the raster path to read either
  }
  const Pixels& px = *picture.pixels;
  if (px.width == 0 || px.height == 0) return true;
  if (d.state == Impl::State::Broken) return false;

  // Device pixels of the framebuffer, whose rows run bottom to top. The picture covers every
  // pixel its bounds touch: rounded to the nearest, a picture at a fractional place would leave
  // an edge pixel to whatever was drawn under it (a hairline of the page card's white). One made
  // at its bounds' size is drawn a texel a pixel, as the software path draws it.
  auto edge = [&](float v) { return int(std::lround(v * d.ratio)); };
  const detail::PicturePlace at =
      detail::place_picture(px.width, px.height, double(b.x) * d.ratio, double(b.y) * d.ratio,
                            double(b.width) * d.ratio, double(b.height) * d.ratio);
  const int x0 = at.x0, x1 = at.x1, y0 = at.y0, y1 = at.y1;
  const int cx0 = std::max(x0, edge(clip.x)), cx1 = std::min(x1, edge(clip.x + clip.width));
  const int cy0 = std::max(y0, edge(clip.y)), cy1 = std::min(y1, edge(clip.y + clip.height));
  // Outside the clip: not drawn, so its texture goes at the end of the frame.
  if (at.is_empty() || cx1 <= cx0 || cy1 <= cy0) return true;

  if (d.painter) d.painter->beginNativePainting();
  bool drawn = false;
  if (d.build() && px.width <= std::uint32_t(d.max_size) &&
      px.height <= std::uint32_t(d.max_size)) {
    d.used.insert(picture.key);
    bool fresh = false;
    Texture* t = d.texture_for(picture, fresh);
    d.gl.glActiveTexture(GL_TEXTURE0);
    d.gl.glBindTexture(GL_TEXTURE_2D, t->id);
    d.upload(*t, px, fresh);

    // Premultiplied colour over what lies under the picture: an opaque page replaces it, the
    // transparent corners of an icon let it show.
    d.gl.glEnable(GL_BLEND);
    d.gl.glBlendEquation(GL_FUNC_ADD);
    d.gl.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    d.gl.glDisable(GL_DEPTH_TEST);
    d.gl.glDisable(GL_STENCIL_TEST);
    d.gl.glDisable(GL_CULL_FACE);
    d.gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    d.gl.glViewport(x0, d.target_height - y1, x1 - x0, y1 - y0);
    d.gl.glEnable(GL_SCISSOR_TEST);
    d.gl.glScissor(cx0, d.target_height - cy1, cx1 - cx0, cy1 - cy0);
    d.program->bind();
    d.program->setUniformValue("order", order_of(px.format));
    d.program->setUniformValue("span", at.one_to_one ? float(x1 - x0) / float(px.width) : 1.0f,
                               at.one_to_one ? float(y1 - y0) / float(px.height) : 1.0f);
    if (d.vao->isCreated()) d.vao->bind();
    d.gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (d.vao->isCreated()) d.vao->release();
    d.program->release();
    d.gl.glDisable(GL_SCISSOR_TEST);
    d.gl.glDisable(GL_BLEND);
    d.gl.glBindTexture(GL_TEXTURE_2D, 0);
    d.gl.glViewport(0, 0, d.target_width, d.target_height);
    ++d.stats.drawn;
    drawn = true;
  }
  if (d.painter) d.painter->endNativePainting();
  return drawn;
}

void GlPictureRenderer::keep_undrawn() {
  impl_->keep_undrawn = true;
}

void GlPictureRenderer::end_frame() {
  Impl& d = *impl_;
  std::unordered_set<std::uint64_t> used;
  used.swap(d.used);
  // Under a screen, the pictures it hides keep their textures, and only those.
  const bool hidden = std::exchange(d.keep_undrawn, false);
  for (auto it = d.textures.begin(); it != d.textures.end();) {
    if (used.contains(it->first) || (hidden && d.shown.contains(it->first))) {
      ++it;
      continue;
    }
    d.drop(it->second);
    it = d.textures.erase(it);
  }
  if (!hidden) d.shown = std::move(used);
  const bool at_rest = d.deleted_bytes == d.deleted_before_frame;
  if (d.deleted_bytes >= kTrimAfterBytes || (at_rest && d.deleted_bytes >= kTrimAtRestBytes)) {
    d.deleted_bytes = 0;
    trim_elsewhere();
  }
  d.deleted_before_frame = d.deleted_bytes;
  d.painter = nullptr;
}

void GlPictureRenderer::release() {
  Impl& d = *impl_;
  if (d.state == Impl::State::Ready)
    for (auto& [key, t] : d.textures) d.drop(t);
  d.textures.clear();
  d.used.clear();
  d.program.reset();
  if (d.vao) d.vao->destroy();
  d.vao.reset();
  d.state = Impl::State::Unbuilt;
}

PictureStats GlPictureRenderer::stats() const {
  PictureStats s = impl_->stats;
  s.textures = impl_->textures.size();
  return s;
}

bool GlPictureRenderer::is_usable() const {
  return impl_->state != Impl::State::Broken;
}

}  // namespace toolkit
