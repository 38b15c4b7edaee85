// The same two cases written straight against OpenGL 3.3, as a careful
// program of its own would: shaders for exactly these draws, state set once
// where it never changes, and the same per-frame upload (the sprite vertices
// with fresh buffer storage every frame, the screen quad likewise).
//
// Only the context comes from the device's EGL code, so that both renderers
// can take turns on one thread (GlContext keeps track of which is current).

#include <epoxy/gl.h>

#include <span>
#include <string>

#include "bench/gpu/bench_scene.h"
#include "bench/gpu/frames.h"
#include "platform/gpu/gl/gl_context.h"

namespace tl::bench {
namespace {

GLuint Compile(GLenum stage, const char* source, std::string& error) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error += log;
  }
  return shader;
}

GLuint Program(const char* vertex, const char* fragment, std::string& error) {
  const GLuint program = glCreateProgram();
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error), fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) error += "link failed";
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
  return program;
}

GLuint Texture(int width, int height, const std::vector<std::uint32_t>& texels, GLint address) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, address);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, address);
  return texture;
}

// The screen's conventions, as the device has them, so that both draw the very
// same picture: y down with row 0 at the top, pixel centres on integer
// coordinates (everything moves by just under half a pixel).
constexpr float kPixelCentreShift = 0.5f - 1.0f / 64.0f;

void Shift(GLuint program, int width, int height) {
  glUseProgram(program);
  glUniform2f(glGetUniformLocation(program, "uShift"), 2.0f * kPixelCentreShift / static_cast<float>(width),
              2.0f * kPixelCentreShift / static_cast<float>(height));
}

void Matrices(GLuint program, int width, int height) {
  const Matrix projection = PixelOrtho(width, height);
  Matrix identity;
  for (int i = 0; i < 4; ++i) identity.m[i][i] = 1;
  Shift(program, width, height);
  glUniformMatrix4fv(glGetUniformLocation(program, "uWorldView"), 1, GL_FALSE, &identity.m[0][0]);
  glUniformMatrix4fv(glGetUniformLocation(program, "uProjection"), 1, GL_FALSE, &projection.m[0][0]);
}

const char* kBackgroundVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec2 aTex;
uniform mat4 uWorldView;
uniform mat4 uProjection;
uniform vec2 uShift;
out vec2 vTex;
void main() {
  vec4 clip = uProjection * (uWorldView * vec4(aPosition, 1.0));
  gl_Position = vec4(clip.x + uShift.x * clip.w, -clip.y + uShift.y * clip.w, 2.0 * clip.z - clip.w, clip.w);
  vTex = aTex;
})";
const char* kBackgroundFragment = R"(#version 330 core
in vec2 vTex;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vTex); })";
const char* kSpriteVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aColor;
layout(location = 4) in vec2 aTex;
uniform mat4 uWorldView;
uniform mat4 uProjection;
uniform vec2 uShift;
out vec4 vColor;
out vec2 vTex;
void main() {
  vec4 clip = uProjection * (uWorldView * vec4(aPosition, 1.0));
  gl_Position = vec4(clip.x + uShift.x * clip.w, -clip.y + uShift.y * clip.w, 2.0 * clip.z - clip.w, clip.w);
  vColor = aColor;
  vTex = aTex;
})";
const char* kModulateFragment = R"(#version 330 core
in vec4 vColor;
in vec2 vTex;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vTex) * vColor; })";
const char* kScreenVertex = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 2) in vec4 aColor;
layout(location = 4) in vec2 aTex;
uniform vec2 uPixel;  // 2 / width, 2 / height
uniform vec2 uShift;
out vec4 vColor;
out vec2 vTex;
void main() {
  gl_Position = vec4(aPosition.xy * uPixel + uShift - 1.0, 2.0 * aPosition.z - 1.0, 1.0);
  vColor = aColor;
  vTex = aTex;
})";

// Attribute pointers of a vertex layout into the bound array buffer.
void Attribute(GLuint location, GLint size, GLenum type, GLboolean normalized, std::size_t stride, std::size_t offset) {
  glEnableVertexAttribArray(location);
  glVertexAttribPointer(location, size, type, normalized, static_cast<GLsizei>(stride),
                        reinterpret_cast<const void*>(offset));
}

class DirectFrames : public Frames {
 public:
  DirectFrames(std::shared_ptr<gpu::gl::GlContext> context, int width, int height)
      : context_(std::move(context)), width_(width), height_(height) {
    context_->MakeCurrent();
    // The back buffer, as the device has it: a colour texture and a 16-bit
    // depth buffer behind one framebuffer.
    glGenTextures(1, &target_);
    glBindTexture(GL_TEXTURE_2D, target_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    glViewport(0, 0, width, height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
  }

  std::vector<std::uint32_t> Picture(std::string& error) override {
    context_->MakeCurrent();
    if (!error_.empty() || glGetError() != GL_NO_ERROR) {
      error = "OpenGL: " + (error_.empty() ? std::string("an error was raised") : error_);
      return {};
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }

 protected:
  // Every frame starts here: this context may not be the current one.
  void Begin() {
    context_->MakeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  }

  std::shared_ptr<gpu::gl::GlContext> context_;
  int width_, height_;
  std::string error_;
  GLuint target_ = 0, depth_ = 0, framebuffer_ = 0;
};

class Sprites final : public DirectFrames {
 public:
  Sprites(std::shared_ptr<gpu::gl::GlContext> context, int width, int height)
      : DirectFrames(std::move(context), width, height), field_(width, height), vertices_(kSpriteVertices) {
    backgroundProgram_ = Program(kBackgroundVertex, kBackgroundFragment, error_);
    Matrices(backgroundProgram_, width, height);
    spriteProgram_ = Program(kSpriteVertex, kModulateFragment, error_);
    Matrices(spriteProgram_, width, height);
    background_ = Texture(kBackgroundSize, kBackgroundSize, BackgroundTexels(), GL_MIRRORED_REPEAT);
    sprite_ = Texture(kSpriteTextureSize, kSpriteTextureSize, SpriteTexels(), GL_CLAMP_TO_EDGE);

    glGenVertexArrays(1, &backgroundVao_);
    glBindVertexArray(backgroundVao_);
    const auto quad = BackgroundQuad(width, height);
    glGenBuffers(1, &backgroundBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, backgroundBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad.data(), GL_STATIC_DRAW);
    Attribute(0, 3, GL_FLOAT, GL_FALSE, sizeof(BackgroundVertex), 0);
    Attribute(4, 2, GL_FLOAT, GL_FALSE, sizeof(BackgroundVertex), 12);

    glGenVertexArrays(1, &spriteVao_);
    glBindVertexArray(spriteVao_);
    glGenBuffers(1, &spriteBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer_);
    glBufferData(GL_ARRAY_BUFFER, kSpriteVertices * sizeof(SpriteVertex), nullptr, GL_STREAM_DRAW);
    Attribute(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), 0);
    Attribute(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SpriteVertex), 12);
    Attribute(4, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), 16);
    const std::vector<std::uint16_t> indices = SpriteIndices();
    glGenBuffers(1, &indexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }

  void Draw(std::uint64_t frame) override {
    Begin();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glUseProgram(backgroundProgram_);
    glBindVertexArray(backgroundVao_);
    glBindTexture(GL_TEXTURE_2D, background_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    field_.Write(frame, vertices_);
    glUseProgram(spriteProgram_);
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer_);
    glBufferData(GL_ARRAY_BUFFER, kSpriteVertices * sizeof(SpriteVertex), vertices_.data(), GL_STREAM_DRAW);
    glBindTexture(GL_TEXTURE_2D, sprite_);
    glEnable(GL_BLEND);
    glDrawElements(GL_TRIANGLES, kSpriteIndices, GL_UNSIGNED_SHORT, nullptr);
    glDisable(GL_BLEND);
    glFinish();
  }

 private:
  SpriteField field_;
  std::vector<SpriteVertex> vertices_;
  GLuint backgroundProgram_ = 0, spriteProgram_ = 0, background_ = 0, sprite_ = 0;
  GLuint backgroundVao_ = 0, backgroundBuffer_ = 0, spriteVao_ = 0, spriteBuffer_ = 0, indexBuffer_ = 0;
};

class ScreenPass final : public DirectFrames {
 public:
  ScreenPass(std::shared_ptr<gpu::gl::GlContext> context, int width, int height)
      : DirectFrames(std::move(context), width, height) {
    program_ = Program(kScreenVertex, kModulateFragment, error_);
    Shift(program_, width, height);
    glUniform2f(glGetUniformLocation(program_, "uPixel"), 2.0f / static_cast<float>(width),
                2.0f / static_cast<float>(height));
    picture_ = Texture(width, height, ScreenTexels(width, height), GL_CLAMP_TO_EDGE);
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    Attribute(0, 4, GL_FLOAT, GL_FALSE, sizeof(ScreenVertex), 0);
    Attribute(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ScreenVertex), 16);
    Attribute(4, 2, GL_FLOAT, GL_FALSE, sizeof(ScreenVertex), 20);
  }

  void Draw(std::uint64_t frame) override {
    Begin();
    glUseProgram(program_);
    glBindVertexArray(vao_);
    const auto quad = ScreenQuad(width_, height_, frame);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad.data(), GL_STREAM_DRAW);
    glBindTexture(GL_TEXTURE_2D, picture_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glFinish();
  }

 private:
  GLuint program_ = 0, picture_ = 0, vao_ = 0, buffer_ = 0;
};

template <class Case>
MadeFrames Make(int width, int height) {
  auto context = gpu::gl::CreateSurfacelessContext();
  if (!context) return Error{context.error()};
  return std::unique_ptr<Frames>(std::make_unique<Case>(std::move(*context), width, height));
}

}  // namespace

MadeFrames DirectSprites(int width, int height) { return Make<Sprites>(width, height); }
MadeFrames DirectScreenPass(int width, int height) { return Make<ScreenPass>(width, height); }

}  // namespace tl::bench
