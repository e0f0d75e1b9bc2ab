// cinelle-gl-probe: says which OpenGL renderer this session draws with, so that the player can
// choose its picture's renderer without loading the OpenGL driver into itself (a software
// rasterizer's driver stays loaded, with its threads, once any context was made).
//
// Prints "renderer: <GL_RENDERER>" and exits 0, or exits 1 when no OpenGL context can be made.
// Run by the player with its own environment (display, platform plugin).

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QOpenGLContext context;
    if (!context.create()) return 1;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) return 1;
    const auto* renderer = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    std::printf("renderer: %s\n", renderer ? renderer : "");
    context.doneCurrent();
    return 0;
}
