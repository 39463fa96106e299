// The family E (kdrv-halvorine) builders of the family entry, its area
// dispatchers and the per-product builders of HAKV, HBSA (output
// destination), HGYB, HFQF (also for HNYK), HNQA, HGEF and HWIF: members of
// DeviceInterface, declared here and included inside its class body. Each
// takes the integrator its rules go to; one .cpp each beside this file.
    void AddHalvorineControllerConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints);
    void AddHalvorineControllerConstraintsTray(IConstraintsIntegratorMkII& constraints);
    void AddHalvorineControllerConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints);
    void AddHalvorineControllerConstraintsFinishing(IConstraintsIntegratorMkII& constraints);
    void AddHBSAConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints);
    void AddHAKVConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints);
    void AddHAKVConstraintsFinishing(IConstraintsIntegratorMkII& constraints);
    void AddHAKVConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints);
    void AddHAKVConstraintsTray(IConstraintsIntegratorMkII& constraints);
    void AddHGYBConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints);
    void AddHGYBConstraintsFinishing(IConstraintsIntegratorMkII& constraints);
    void AddHGYBConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints);
    void AddHGYBConstraintsTray(IConstraintsIntegratorMkII& constraints);
    void AddHFQFConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints);
    void AddHFQFConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints);
    void AddHFQFConstraintsFinishing(IConstraintsIntegratorMkII& constraints);
    void AddHNQAConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints);
    void AddHNQAConstraintsFinishing(IConstraintsIntegratorMkII& constraints);
    void AddHGEFConstraintsTray(IConstraintsIntegratorMkII& constraints);
    void AddHGEFConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints);
    void AddHGEFConstraintsFinishing(IConstraintsIntegratorMkII& constraints);
    void AddHWIFConstraintsTray(IConstraintsIntegratorMkII& constraints);
    void AddHWIFConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints);
