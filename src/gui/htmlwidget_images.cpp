// The dialog widget's pictures: loading through the per-load cache, the image elements' widgets,
// their laid-out size, drawing and the frame timer of animated GIFs.
#include "gui/htmlwidget_images.h"

#include "common/base/log.h"
#include "common/fs/path.h"
#include "gui/images/animated_gif_image.h"
#include "gui/images/image_element.h"
#include "gui/images/image_loader.h"
#include "gui/widgets/timer.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Image.H>

#include <type_traits>
#include <utility>

namespace qorgui {

namespace {

// The source name the dialog widget's log lines carry.
constexpr const char* kLogSource = "../src/gui/htmlwidget";

static_assert(std::is_same<decltype(HtmlWidget::image_cache), ImageCache>::value,
              "the dialog's cache is the loader's cache type");

} // namespace

boost::shared_ptr<Fl_Image> HtmlWidget::load_image(const std::string& ref)
{
    return load_cached_image(image_cache, ref);
}

Fl_Group* HtmlWidget::image_parent(Block* block)
{
    // The image scrolls with the innermost scrolled box around it: the first Block from its own
    // upwards, below the root, whose scroll area is a toolkit group.
    for (Block* b = block; b && b != &root; b = b->parent)
        if (b->objects().scroll_area)
            if (Fl_Group* group = dynamic_cast<Fl_Group*>(b->objects().scroll_area))
                return group;
    return this;
}

boost::shared_ptr<HtmlWidget::Image> HtmlWidget::create_image(Block* block, const std::string& src)
{
    const boost::shared_ptr<Fl_Image> picture = load_image(resolve_path(src));
    if (!picture) {
        // the reference as written, not the resolved name
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "image %s cannot be loaded\n",
                        qorhtml::joinPath(base_dir, src).c_str());
        return boost::shared_ptr<Image>();
    }
    auto* widget = new AnimatedImage(picture);
    image_parent(block)->add(widget);
    return boost::shared_ptr<Image>(new HtmlImage(widget));
}

HtmlWidget::AnimatedImage::AnimatedImage(boost::shared_ptr<Fl_Image> picture)
    : Fl_Widget(0, 0, 0, 0), image(std::move(picture))
{
    // only a GIF of more than one frame animates
    if (Animated_GIF_Image* animation = animation_of(image.get()))
        add_timeout(start_animation(*animation), frame_timer, this);
}

HtmlWidget::AnimatedImage::~AnimatedImage()
{
    remove_timeout(frame_timer, this);
}

void HtmlWidget::AnimatedImage::draw()
{
    // a clipped element selects no frame either (draw_picture draws only what is in view)
    if (visible() && image)
        draw_picture(*image, frame, x(), y(), w(), h());
}

void HtmlWidget::AnimatedImage::frame_timer(void* data)
{
    auto* self = static_cast<AnimatedImage*>(data);
    Animated_GIF_Image* animation = animation_of(self->image.get());
    if (!animation)
        return;
    const FrameStep step = next_frame(*animation, self->frame);
    self->frame = step.frame;
    if (!step.rearm)
        return; // the last pass has run: the element stays on the last frame
    for (Fl_Group* group = self->parent(); group; group = group->parent())
        if (auto* dialog = dynamic_cast<HtmlWidget*>(group)) {
            dialog->damage(FL_DAMAGE_ALL, self->x(), self->y(), self->w(), self->h());
            break;
        }
    // The period is that of the frame the picture shows, the one last drawn: the frame just
    // chosen is selected when the element is next drawn.
    repeat_timeout(step.seconds, frame_timer, self);
}

HtmlWidget::HtmlImage::~HtmlImage()
{
    // the widget leaves its group as it goes
    delete widget;
}

void HtmlWidget::HtmlImage::set_size(int x, int y, int w, int h, float zoom)
{
    widget->resize(x, y, image_extent(w, width(), zoom), image_extent(h, height(), zoom));
}

void HtmlWidget::HtmlImage::attach(int x, int y)
{
    widget->position(x, y);
}

int HtmlWidget::HtmlImage::width() const
{
    return widget->image ? widget->image->w() : 0;
}

int HtmlWidget::HtmlImage::height() const
{
    return widget->image ? widget->image->h() : 0;
}

void HtmlWidget::HtmlImage::draw()
{
    widget->draw();
}

} // namespace qorgui
