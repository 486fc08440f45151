// What a video export draws on, owned by the export thread. The plug-in
// needs a window (PLUGIN_SIZE takes its client size, PLUGIN_RENDER ends with
// wglMakeCurrent on its device context), so the export makes a hidden one of
// the frame's size and a context on it, and draws into a framebuffer object
// (GL_EXT_framebuffer_object) bound in that context. A hidden or covered
// window's own pixels are undefined on real drivers (they fail the pixel
// ownership test) and a pbuffer needs two further WGL extensions, while a
// framebuffer object is the context's own memory, read back the same on
// every driver since OpenGL 1.5's time and on Mesa; a DIB would fall back to
// the system's generic OpenGL 1.1 software renderer on Windows.
#include "engine_state.h"
#include <GL/gl.h>
#include <GL/glext.h>
#include <string.h>

static const char OFFSCREEN_CLASS[] = "ORVANEVIDEOTARGET";

static LRESULT CALLBACK OffscreenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

static HWND CreateHiddenWindow(int width, int height)
{
    WNDCLASSA wc = {};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = OffscreenWindowProc;
    wc.hInstance = GetModuleHandleA(0);
    wc.lpszClassName = OFFSCREEN_CLASS;
    RegisterClassA(&wc); // fails harmlessly when a former export registered it
    // never shown; a popup's client area is the size asked for, larger than
    // the screen too
    return CreateWindowExA(WS_EX_TOOLWINDOW, OFFSCREEN_CLASS, "", WS_POPUP, 0, 0, width, height, 0, 0,
                           wc.hInstance, 0);
}

static int HasExtension(const char *name)
{
    const char *all = (const char *)glGetString(GL_EXTENSIONS);
    size_t n = strlen(name);
    for (const char *p = all; p && (p = strstr(p, name)) != 0; p += n)
        if ((p == all || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0)) return 1;
    return 0;
}

int OpenOffscreenTarget(HostedPlugin *host, OffscreenTarget *target, int width, int height)
{
    memset(target, 0, sizeof *target);
    host->window = CreateHiddenWindow(width, height);
    if (!host->window || !SetUpWindowContext(host->window, &host->deviceContext, &host->renderContext))
        return 0;
    if (!HasExtension("GL_EXT_framebuffer_object")) return 0;
    PFNGLGENFRAMEBUFFERSEXTPROC genFramebuffers =
        (PFNGLGENFRAMEBUFFERSEXTPROC)(void *)wglGetProcAddress("glGenFramebuffersEXT");
    PFNGLBINDFRAMEBUFFEREXTPROC bindFramebuffer =
        (PFNGLBINDFRAMEBUFFEREXTPROC)(void *)wglGetProcAddress("glBindFramebufferEXT");
    PFNGLGENRENDERBUFFERSEXTPROC genRenderbuffers =
        (PFNGLGENRENDERBUFFERSEXTPROC)(void *)wglGetProcAddress("glGenRenderbuffersEXT");
    PFNGLBINDRENDERBUFFEREXTPROC bindRenderbuffer =
        (PFNGLBINDRENDERBUFFEREXTPROC)(void *)wglGetProcAddress("glBindRenderbufferEXT");
    PFNGLRENDERBUFFERSTORAGEEXTPROC renderbufferStorage =
        (PFNGLRENDERBUFFERSTORAGEEXTPROC)(void *)wglGetProcAddress("glRenderbufferStorageEXT");
    PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC framebufferRenderbuffer =
        (PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC)(void *)wglGetProcAddress("glFramebufferRenderbufferEXT");
    PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC checkStatus =
        (PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC)(void *)wglGetProcAddress("glCheckFramebufferStatusEXT");
    if (!genFramebuffers || !bindFramebuffer || !genRenderbuffers || !bindRenderbuffer ||
        !renderbufferStorage || !framebufferRenderbuffer || !checkStatus)
        return 0;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_EXT, &largest);
    if (largest < width || largest < height) return 0;
    genFramebuffers(1, &target->framebuffer);
    bindFramebuffer(GL_FRAMEBUFFER_EXT, target->framebuffer);
    genRenderbuffers(1, &target->colorBuffer);
    bindRenderbuffer(GL_RENDERBUFFER_EXT, target->colorBuffer);
    renderbufferStorage(GL_RENDERBUFFER_EXT, GL_RGBA8, width, height);
    framebufferRenderbuffer(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                            target->colorBuffer);
    // the live window asks for a 16-bit depth buffer too
    genRenderbuffers(1, &target->depthBuffer);
    bindRenderbuffer(GL_RENDERBUFFER_EXT, target->depthBuffer);
    renderbufferStorage(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT16, width, height);
    framebufferRenderbuffer(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                            target->depthBuffer);
    return checkStatus(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT && glGetError() == GL_NO_ERROR;
}

void ReadOffscreenFrame(int width, int height, uint8_t *bgra)
{
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // BGRA is the order drivers keep and hand back without converting
    glReadPixels(0, 0, width, height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, bgra);
}

void CloseOffscreenTarget(HostedPlugin *host, OffscreenTarget *target)
{
    if (host->renderContext) {
        wglMakeCurrent(host->deviceContext, host->renderContext);
        PFNGLDELETEFRAMEBUFFERSEXTPROC deleteFramebuffers =
            (PFNGLDELETEFRAMEBUFFERSEXTPROC)(void *)wglGetProcAddress("glDeleteFramebuffersEXT");
        PFNGLDELETERENDERBUFFERSEXTPROC deleteRenderbuffers =
            (PFNGLDELETERENDERBUFFERSEXTPROC)(void *)wglGetProcAddress("glDeleteRenderbuffersEXT");
        if (deleteFramebuffers && target->framebuffer) deleteFramebuffers(1, &target->framebuffer);
        if (deleteRenderbuffers && target->colorBuffer) deleteRenderbuffers(1, &target->colorBuffer);
        if (deleteRenderbuffers && target->depthBuffer) deleteRenderbuffers(1, &target->depthBuffer);
        wglMakeCurrent(0, 0);
        wglDeleteContext(host->renderContext);
    }
    if (host->deviceContext) ReleaseDC(host->window, host->deviceContext);
    if (host->window) DestroyWindow(host->window);
    host->renderContext = 0;
    host->deviceContext = 0;
    host->window = 0;
    memset(target, 0, sizeof *target);
}
