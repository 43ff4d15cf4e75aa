// Never compiled: the configure of this tree stops first.
