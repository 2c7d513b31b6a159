import Zelmora

// The supplier list (PeopleListView told its kind).
PeopleListView {
    kind: "supplier"
}
