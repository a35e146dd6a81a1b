#include "test_dialog.h"

#include <algorithm>
#include <cstring>

namespace qortest {

namespace {

std::string attribute(const qorhtml::HtmlCore::Attributes& attributes, const char* name)
{
    auto it = attributes.find(name);
    return it == attributes.end() ? std::string() : it->second;
}

int code_points(const char* text, int length)
{
    int n = 0;
    for (int i = 0; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++n;
    return n;
}

} // namespace

TestInput::TestInput(qorgui::HtmlWidget* owner, int kind, std::shared_ptr<EventLog> log)
    : Fl_Widget(0, 0, 10, 10), owner(owner), kind(kind), log(std::move(log))
{
}

TestInput::~TestInput()
{
    auto& inputs = owner->inputs;
    auto it = std::find(inputs.begin(), inputs.end(), static_cast<Input*>(this));
    if (it != inputs.end())
        inputs.erase(it);
}

void TestInput::set_geometry(int x, int y, int w, int h, float)
{
    resize(x, y, w, h);
}

bool TestInput::take_focus()
{
    log->push_back("focus " + name());
    return Fl_Widget::take_focus() != 0;
}

TestDialog::TestDialog(int x, int y, int w, int h, bool stub) : HtmlWidget(x, y, w, h), stub_metrics(stub) {}

qorhtml::HtmlCore::Input* TestDialog::create_input(Block*, int kind, const InheritedStyle&,
                                                   const Attributes& attributes, DeclarationTable)
{
    // the timer and media elements and "none" make no object
    if (kind <= 3 || kind == 13)
        return nullptr;
    auto* input = new TestInput(this, kind, log);
    input->set_name(attribute(attributes, "name"));
    input->set_value(attribute(attributes, "value"));
    input->set_action(attribute(attributes, "action"));
    if (autofocus_index == -1 && attributes.count("autofocus"))
        autofocus_index = static_cast<int>(inputs.size());
    inputs.push_back(input);
    return input;
}

void TestDialog::set_font(const FontStyle& font)
{
    if (!stub_metrics)
        return HtmlWidget::set_font(font);
    font_size_ = font.size;
}

int TestDialog::text_width(const char* text)
{
    if (!stub_metrics)
        return HtmlWidget::text_width(text);
    return text ? text_width(text, static_cast<int>(std::strlen(text))) : 0;
}

int TestDialog::text_width(const char* text, int length)
{
    if (!stub_metrics)
        return HtmlWidget::text_width(text, length);
    return text ? code_points(text, length) * (font_size_ / 2) : 0;
}

int TestDialog::font_height()
{
    return stub_metrics ? font_size_ : HtmlWidget::font_height();
}

int TestDialog::font_descent()
{
    return stub_metrics ? font_size_ - font_size_ * 4 / 5 : HtmlWidget::font_descent();
}

void TestDialog::text_extents(const char* text, int& dx, int& dy, int& w, int& h)
{
    if (!stub_metrics)
        return HtmlWidget::text_extents(text, dx, dy, w, h);
    text_extents(text, text ? static_cast<int>(std::strlen(text)) : 0, dx, dy, w, h);
}

void TestDialog::text_extents(const char* text, int length, int& dx, int& dy, int& w, int& h)
{
    if (!stub_metrics)
        return HtmlWidget::text_extents(text, length, dx, dy, w, h);
    dx = 0;
    dy = -(font_size_ * 4 / 5);
    w = text_width(text, length);
    h = font_size_;
}

std::string TestDialog::child_names() const
{
    std::string names;
    for (int i = 0; i < children(); ++i) {
        auto* input = dynamic_cast<TestInput*>(child(i));
        if (!names.empty())
            names += ' ';
        names += input ? input->name() : std::string("?");
    }
    return names;
}

} // namespace qortest
