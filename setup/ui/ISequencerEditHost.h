#pragma once
// What the sequencer text editor needs of the pane that hosts it (the
// sequencer view of a sub-setup page): the diagram is rebuilt after every
// rendering of the text, a picked line selects its diagram object, the zoom
// commands reach the diagram editor of the same page, and the sequencer
// commands are the host's own. Every method has a neutral default so that a
// host (or a test) overrides only what it serves.

class ISequencerEditHost {
public:
    virtual ~ISequencerEditHost() = default;

    // The text was rendered again with this change code and line; the host
    // has the sequencer rebuild its diagram and repaints it.
    virtual void OnTextChanged(int /*change*/, int /*line*/) {}
    // The diagram editor of the page shows the object selected.
    virtual void SelectDiagramObject(int /*state*/, int /*transition*/) {}
    // Zoom of the diagram editor of the page in percent steps (+10 / -10).
    virtual void ZoomDiagram(int /*delta*/) {}
    // Insert, Rename and Delete Sequencer and Options, forwarded.
    virtual void InsertSequencer() {}
    virtual void RenameSequencer() {}
    virtual void DeleteSequencer() {}
    virtual void OpenOptions() {}
};
