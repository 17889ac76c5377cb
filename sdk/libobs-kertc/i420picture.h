#pragma once

#include <graphics/graphics.h>

#include <cstdint>

struct obs_source_frame;

// The picture a kertc_source shows: the three planes of its latest I420
// frame as textures, turned into RGB while they are drawn, so a picture costs
// one pass over the canvas and no intermediate texture. Graphics thread only,
// apart from the destructor, which enters the graphics context itself.
class I420Picture
{
public:
    I420Picture() = default;
    ~I420Picture();

    I420Picture(const I420Picture &) = delete;
    I420Picture &operator=(const I420Picture &) = delete;

    // Uploads an I420 frame and shows it; false (and nothing shown) when the
    // frame is not I420 or its textures cannot be made.
    bool upload(const obs_source_frame &frame);
    // Shows nothing until the next upload.
    void hide() { m_shown = false; }

    bool shown() const { return m_shown; }
    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }

    // Draws the picture width() x height() at the current matrix's origin
    // with `effect`, the module's "kertc_i420.effect". Where the matrix only
    // moves it by whole pixels, each fragment reads its one luma texel as it
    // is. The picture is opaque: it replaces what lies beneath without blending.
    void draw(gs_effect_t *effect) const;

private:
    bool makeTextures(uint32_t width, uint32_t height);
    void releaseTextures();

    gs_texture_t *m_planes[3] = {};
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    float m_colorMatrix[16] = {};
    float m_rangeMin[3] = {};
    float m_rangeMax[3] = {};
    bool m_shown = false;
};
