#pragma once

#include "model/Link.h"
#include "model/Node.h"
#include "model/TextLabel.h"
#include "model/basGlobal.h"
#include "model/basLibrary.h"
#include "model/clsControl.h"
#include "model/doubles/TestNetwork.h"
#include "platform/doubles/ScriptedUiServices.h"
#include "tests/support/QStringPrinter.h"

#include <gtest/gtest.h>
#include <cstddef>
#include <functional>
#include <new>
#include <vector>
#include <initializer_list>

namespace kelvane::test {

// UI services whose yield can run a handler, the way the message loop runs one while a
// propagation waits.
class YieldingUiServices : public platform::doubles::ScriptedUiServices {
public:
    std::function<void()> onYield;
    void yield() override
    {
        ScriptedUiServices::yield();
        if (onYield)
            onYield();
    }
};

// The same, whose message boxes run the handler too, as a modal box runs the message loop
// while it is shown.
class ShowingUiServices : public YieldingUiServices {
public:
    int messageBox(const QString& text, int style, const QString& title) override
    {
        if (onYield)
            onYield();
        return YieldingUiServices::messageBox(text, style, title);
    }
};

// Memory for a few nodes that gives the place of the node let go last to the next node made,
// as an allocator reusing freed memory at once does (and memory checked for use after it is
// freed never does): a node let go and a new one can then stand at the same address.
class ReusedNodePlaces {
public:
    template <class T>
    struct Allocator {
        using value_type = T;
        ReusedNodePlaces* places;
        explicit Allocator(ReusedNodePlaces* reused) : places(reused) {}
        template <class U>
        Allocator(const Allocator<U>& other) : places(other.places)
        {
        }
        T* allocate(std::size_t n) { return static_cast<T*>(places->take(n * sizeof(T))); }
        void deallocate(T* place, std::size_t) { places->m_free.push_back(place); }
        template <class U>
        bool operator==(const Allocator<U>& other) const
        {
            return places == other.places;
        }
    };

    std::shared_ptr<Node> make() { return std::allocate_shared<Node>(Allocator<Node>(this)); }

private:
    static constexpr std::size_t kPlaceBytes = 4096;

    void* take(std::size_t bytes)
    {
        if (bytes > kPlaceBytes || m_free.empty())
            throw std::bad_alloc();
        void* place = m_free.back();
        m_free.pop_back();
        return place;
    }

    struct alignas(std::max_align_t) Place {
        std::byte bytes[kPlaceBytes];
    };
    Place m_places[3];
    std::vector<void*> m_free {&m_places[2], &m_places[1], &m_places[0]}; // the last let go at the back
};

// A fresh test network, scripted UI services, and the shared application values put back
// after each test.
class ModelTest : public ::testing::Test {
protected:
    ~ModelTest() override
    {
        basGlobal::Settings = {};
        basGlobal::CurrentKnowledgeBase.reset();
        basGlobal::NarratorSelecting = false;
        basLibrary::DebugMode = false;
    }

    platform::ScopedService<platform::UiServices, YieldingUiServices> ui;
    std::shared_ptr<doubles::TestNetwork> network = doubles::TestNetwork::create();
};

inline std::shared_ptr<TextLabel> label(const QString& html)
{
    auto result = std::make_shared<TextLabel>();
    result->HTML = html;
    return result;
}

inline void setAnswerTexts(Node& node, std::initializer_list<const char*> texts)
{
    node.Answers.Clear();
    for (const char* text : texts)
        node.Answers.Add(label(QString::fromUtf8(text)));
}

inline std::shared_ptr<clsControl> addControl(Node& node, const QString& name, const QString& value,
                                              const QString& defaultValue = {})
{
    auto control = std::make_shared<clsControl>();
    control->Name = name;
    control->Value = value;
    control->Default = defaultValue;
    node.Controls().Add(control);
    return control;
}

// Stores an answer without propagating it.
inline void answerQuietly(Node& node, double value)
{
    node.DOT = value;
    node.Answered = true;
}

inline void setWeights(Link& link, double weightDeny, double weight, double weightAffirm)
{
    link.WeightDeny = weightDeny;
    link.Weight = weight;
    link.WeightAffirm = weightAffirm;
}

} // namespace kelvane::test
