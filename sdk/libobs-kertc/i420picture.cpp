/*
 * Keeps one I420 frame as three single-channel textures and leaves the conversion to RGB to the
 * effect that draws them. An upload checks the frame, reuses or remakes the textures, and copies
 * the colour matrix and range that the draw later passes to the effect. The shown flag joins the
 * two: it is cleared before an upload starts and set only once everything is in place, so a draw
 * never mixes two frames. Hiding only clears the flag, so the textures stay for the next frame of
 * the same size.
 */
#include "i420picture.h"

#include <graphics/matrix4.h>
#include <graphics/vec2.h>
#include <graphics/vec3.h>
#include <graphics/vec4.h>
#include <obs.h>

#include <cstring>

I420Picture::~I420Picture()
{
    // Textures must be destroyed inside the graphics context; a picture that holds none skips
    // entering it.
    if (!m_planes[0] && !m_planes[1] && !m_planes[2])
        return;
    obs_enter_graphics();
    releaseTextures();
    obs_leave_graphics();
}

void I420Picture::releaseTextures()
{
    for (gs_texture_t *&plane : m_planes) {
        gs_texture_destroy(plane);
        plane = nullptr;
    }
    m_width = m_height = 0;
}

bool I420Picture::makeTextures(uint32_t width, uint32_t height)
{
    // Testing the first plane is enough, because this method leaves either all three planes or
    // none.
    if (m_planes[0] && width == m_width && height == m_height)
        return true;
    releaseTextures();
    // Rounded up, so an odd last column or row keeps its chroma: a 5x3 picture gets 3x2 chroma
    // planes.
    const uint32_t chromaWidth = (width + 1) / 2;
    const uint32_t chromaHeight = (height + 1) / 2;
    m_planes[0] = gs_texture_create(width, height, GS_R8, 1, nullptr, GS_DYNAMIC);
    m_planes[1] = gs_texture_create(chromaWidth, chromaHeight, GS_R8, 1, nullptr, GS_DYNAMIC);
    m_planes[2] = gs_texture_create(chromaWidth, chromaHeight, GS_R8, 1, nullptr, GS_DYNAMIC);
    if (!m_planes[0] || !m_planes[1] || !m_planes[2]) {
        releaseTextures();
        return false;
    }
    m_width = width;
    m_height = height;
    return true;
}

bool I420Picture::upload(const obs_source_frame &frame)
{
    // Cleared first, so a refused frame also takes the previous picture off the screen.
    m_shown = false;
    if (frame.format != VIDEO_FORMAT_I420 || frame.width == 0 || frame.height == 0
        || !frame.data[0] || !frame.data[1] || !frame.data[2]
        || !makeTextures(frame.width, frame.height))
        return false;
    for (int i = 0; i < 3; ++i)
        gs_texture_set_image(m_planes[i], frame.data[i], frame.linesize[i], false);
    // Copied, because the frame goes back to libobs after the upload while draws may repeat for
    // many canvas frames.
    std::memcpy(m_colorMatrix, frame.color_matrix, sizeof(m_colorMatrix));
    std::memcpy(m_rangeMin, frame.color_range_min, sizeof(m_rangeMin));
    std::memcpy(m_rangeMax, frame.color_range_max, sizeof(m_rangeMax));
    m_shown = true;
    return true;
}

namespace {

// The current matrix moves by whole pixels and neither scales nor turns.
bool movesByWholePixels()
{
    matrix4 matrix;
    gs_matrix_get(&matrix);
    // The cast to int drops the fraction, so 12.0 passes and 12.5, which becomes 12, does not.
    const auto whole = [](float value) { return value == float(int(value)); };
    return matrix.x.x == 1.0f && matrix.x.y == 0.0f && matrix.x.z == 0.0f
        && matrix.y.x == 0.0f && matrix.y.y == 1.0f && matrix.y.z == 0.0f
        && whole(matrix.t.x) && whole(matrix.t.y);
}

} // namespace

void I420Picture::draw(gs_effect_t *effect) const
{
    if (!m_shown || !effect)
        return;
    gs_effect_set_texture(gs_effect_get_param_by_name(effect, "image"), m_planes[0]);
    gs_effect_set_texture(gs_effect_get_param_by_name(effect, "image1"), m_planes[1]);
    gs_effect_set_texture(gs_effect_get_param_by_name(effect, "image2"), m_planes[2]);
    static const char *const rows[] = { "color_vec0", "color_vec1", "color_vec2" };
    // Each row is four consecutive values, so row 1 is elements 4 to 7; the fourth row is not
    // passed on.
    for (int row = 0; row < 3; ++row) {
        vec4 values;
        vec4_set(&values, m_colorMatrix[4 * row], m_colorMatrix[4 * row + 1],
                 m_colorMatrix[4 * row + 2], m_colorMatrix[4 * row + 3]);
        gs_effect_set_vec4(gs_effect_get_param_by_name(effect, rows[row]), &values);
    }
    vec3 low;
    vec3 high;
    vec3_set(&low, m_rangeMin[0], m_rangeMin[1], m_rangeMin[2]);
    vec3_set(&high, m_rangeMax[0], m_rangeMax[1], m_rangeMax[2]);
    gs_effect_set_vec3(gs_effect_get_param_by_name(effect, "color_range_min"), &low);
    gs_effect_set_vec3(gs_effect_get_param_by_name(effect, "color_range_max"), &high);
    // Half a luma texel in texture coordinates, 0.5 / 1920 for a 1920 wide picture. A shown
    // picture has a nonzero width, as upload refuses zero.
    gs_effect_set_float(gs_effect_get_param_by_name(effect, "chroma_offset"),
                        0.5f / float(m_width));
    vec2 lumaSize;
    vec2_set(&lumaSize, float(m_width), float(m_height));
    gs_effect_set_vec2(gs_effect_get_param_by_name(effect, "luma_size"), &lumaSize);

    // The push and pop give the caller back its own blend state.
    gs_blend_state_push();
    gs_enable_blending(false);
    gs_technique_t *technique
        = gs_effect_get_technique(effect, movesByWholePixels() ? "DrawUnscaled" : "Draw");
    const size_t passes = gs_technique_begin(technique);
    for (size_t pass = 0; pass < passes; ++pass) {
        if (!gs_technique_begin_pass(technique, pass))
            continue;
        gs_draw_sprite(m_planes[0], 0, m_width, m_height);
        gs_technique_end_pass(technique);
    }
    gs_technique_end(technique);
    gs_blend_state_pop();
}
