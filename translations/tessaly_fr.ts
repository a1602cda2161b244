<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en">
<context>
    <name>AppRatingPrompt</name>
    <message>
        <source>Tessaly is free.</source>
        <translation>Tessaly est gratuit.</translation>
    </message>
    <message>
        <source>Could you help us in return by rating the app?</source>
        <translation>Pouvez-vous nous aider en retour en notant l&apos;application&#xa0;?</translation>
    </message>
    <message>
        <source>Help Tessaly to get known by rating the app?</source>
        <translation>Aider Tessaly à se faire connaître en notant l&apos;application&#xa0;?</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Plus tard</translation>
    </message>
    <message>
        <source>Rate in Microsoft Store</source>
        <translation>Noter dans le Microsoft Store</translation>
    </message>
</context>
<context>
    <name>AppUpdateDialog</name>
    <message>
        <source>Downloading new version</source>
        <translation>Téléchargement de la nouvelle version</translation>
    </message>
    <message>
        <source>Download progress</source>
        <translation>Progression du téléchargement</translation>
    </message>
    <message>
        <source>Please update Tessaly</source>
        <translation>Veuillez mettre à jour Tessaly</translation>
    </message>
    <message>
        <source>A new version of Tessaly is available</source>
        <translation>Une nouvelle version de Tessaly est disponible</translation>
    </message>
    <message>
        <source>This is mandatory for security and app quality reasons.</source>
        <translation>Ceci est obligatoire pour des questions de sécurité et de qualité de l&apos;application.</translation>
    </message>
    <message>
        <source>Updating is recommended for all users for security and app quality reasons.</source>
        <translation>Mettre à jour est recommandé à tous les utilisateurs pour des questions de sécurité et de qualité de l&apos;application.</translation>
    </message>
    <message>
        <source>Current version: </source>
        <translation>Version actuelle : </translation>
    </message>
    <message>
        <source>Expected minimum version: </source>
        <translation>Version minimum attendue : </translation>
    </message>
    <message>
        <source>LATER</source>
        <translation>PLUS TARD</translation>
    </message>
    <message>
        <source>UPDATE</source>
        <translation>METTRE À JOUR</translation>
    </message>
    <message>
        <source>Update cancelled, low battery.</source>
        <translation>Mise à jour annulée, batterie faible.</translation>
    </message>
    <message>
        <source>Update cancelled, please turn on your WiFi.</source>
        <translation>Mise à jour annulée, veuillez allumer le WiFi.</translation>
    </message>
    <message>
        <source>The app update has failed.</source>
        <translation>La mise à jour de l&apos;application a échoué</translation>
    </message>
</context>
<context>
    <name>ConnectNewDeviceScreen</name>
    <message>
        <source>Code</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Stay</source>
        <translation>Rester</translation>
    </message>
    <message>
        <source>Cancel pairing and quit</source>
        <translation>Annuler l&apos;appairage et quitter</translation>
    </message>
    <message>
        <source>If you quit now, the pairing procedure will be cancelled.</source>
        <translation>Si vous quittez maintenant, la procédure d&apos;appairage sera annulée.</translation>
    </message>
    <message>
        <source>The procedure is not complete</source>
        <translation>La procédure n&apos;est pas terminée</translation>
    </message>
    <message>
        <source>Cannot cancel pairing procedure</source>
        <translation>Impossible d&apos;annuler la procédure d&apos;appairage</translation>
    </message>
    <message>
        <source>Pairing procedure cancelled</source>
        <translation>Appairage annulé</translation>
    </message>
    <message>
        <source>Cannot check pairing status</source>
        <translation>Impossible de vérifier l&apos;état de l&apos;appairage</translation>
    </message>
    <message>
        <source>Connect a new device</source>
        <translation>Connecter un nouvel appareil</translation>
    </message>
    <message>
        <source>Copy or scan this code on your new device from the &quot;Add a vault &gt; Personal &gt; Synchronize&quot; page</source>
        <translation>Copiez ou scannez ce code sur votre nouvel appareil à partir de la page &quot;Ajouter un coffre &gt; Personnel &gt; Synchroniser&quot;</translation>
    </message>
    <message>
        <source>To allow a new device to import your vault, you must generate a synchronization code by clicking the button below.</source>
        <translation>Pour permettre à un nouvel appareil d&apos;importer votre coffre-fort, vous devez générer un code de synchronisation en cliquant sur le bouton ci-dessous.</translation>
    </message>
    <message>
        <source>Generate a device synchronization code</source>
        <translation>Générer un code de synchronisation</translation>
    </message>
</context>
<context>
    <name>ContactListView</name>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Proceed</source>
        <translation>Continuer</translation>
    </message>
    <message>
        <source>CAREFUL: Before proceeding, make sure that the person who asks you to activate this procedure is indeed %1. Do not trust a simple written message. You must see %1 or talk to him or her on the phone to verify his identity. Without that, you could reveal %1&apos;s data to an usurper.</source>
        <translation>ATTENTION : Avant de procéder, assurez-vous que la personne qui vous demande d&apos;activer cette procédure est bien %1. Ne vous fiez pas à un simple message écrit. Vous devez voir %1 ou lui parler au téléphone pour vérifier son identité. Sans ça, vous risqueriez de dévoiler les données de %1 à un usurpateur.</translation>
    </message>
    <message>
        <source>THIS IS %1, PROCEED</source>
        <translation>C&apos;EST %1, CONTINUER</translation>
    </message>
    <message>
        <source>With great power comes great responsibility</source>
        <translation>Un grand pouvoir implique une grande responsabilité</translation>
    </message>
    <message>
        <source>7.0 to 7.3</source>
        <translation>7.0 à 7.3</translation>
    </message>
    <message>
        <source>What version of the app is your contact using?</source>
        <translation>Quelle version de l&apos;application votre contact utilise-t-il&#xa0;?</translation>
    </message>
    <message>
        <source>7.4 or higher</source>
        <translation>7.4 ou plus</translation>
    </message>
    <message>
        <source>This will remove the accounts and backups %1 shares with you and %1 will no longer have access to the accounts you share with him or her.</source>
        <translation>Cela supprimera les comptes et les sauvegardes que %1 partage avec vous et %1 n&apos;aura plus accès aux comptes que vous partagez avec lui ou elle.</translation>
    </message>
    <message>
        <source>This DOES NOT delete any shared vault that you could have with this contact.</source>
        <translation>Cela NE supprime PAS les dossiers partagés que vous pourriez avoir avec ce contact.</translation>
    </message>
    <message>
        <source>Delete this trusted contact ?</source>
        <translation>Supprimer ce contact de confiance ?</translation>
    </message>
    <message>
        <source>New contact name</source>
        <translation>Nom du nouveau contact</translation>
    </message>
    <message>
        <source>Contact updated</source>
        <translation>Contact mis à jour</translation>
    </message>
    <message>
        <source>Contact deleted</source>
        <translation>Contact supprimé</translation>
    </message>
    <message>
        <source>Invitation pending</source>
        <translation>Invitation en attente</translation>
    </message>
    <message>
        <source>Entrust data backup</source>
        <translation>Confier la sauvegarde des données</translation>
    </message>
    <message>
        <source>You are about to give %1 an access to an encrypted copy of your data. If you have a master password, %1 will not be able to read it. Do you want to proceed?</source>
        <translation>Vous êtes sur le point de donner à %1 un accès à une copie chiffrée de vos données. Si vous avez un mot de passe principal, %1 ne pourra pas les lire. Voulez-vous continuer&#xa0;?</translation>
    </message>
    <message>
        <source>Encrypted copy of your data sent to %1</source>
        <translation>Copie chiffrée de vos données envoyée à %1</translation>
    </message>
    <message>
        <source>Revoke data backup</source>
        <translation>Révoquer la sauvegarde des données</translation>
    </message>
    <message>
        <source>%1 will no longer be able to help you recover your data in case you lose all your devices. Do you want to proceed?</source>
        <translation>%1 ne pourra plus vous aider à récupérer vos données si vous perdez l&apos;accès à tous vos appareils. Voulez-vous continuer&#xa0;?</translation>
    </message>
    <message>
        <source>Data backup with %1 revoked.</source>
        <translation>La sauvegarde des données auprès de %1 a été révoquée.</translation>
    </message>
    <message>
        <source>Revoke master password backup</source>
        <translation>Révoquer la sauvegarde du mot de passe maître</translation>
    </message>
    <message>
        <source>%1 will no longer be able to help you reset your master password. Do you want to proceed?</source>
        <translation>%1 ne pourra plus vous aider à réinitialiser votre mot de passe maître. Voulez-vous continuer&#xa0;?</translation>
    </message>
    <message>
        <source>Master password backup with %1 revoked.</source>
        <translation>La sauvegarde du mot de passe maître auprès de %1 a été révoquée.</translation>
    </message>
    <message>
        <source>Cannot activate forgotten password procedure: </source>
        <translation>Impossible d&apos;activer la procédure de mot de passe oublié : </translation>
    </message>
    <message>
        <source>Forgotten password procedure activated</source>
        <translation>Procédure de mot de passe oublié activée</translation>
    </message>
    <message>
        <source>Scan an invitation code</source>
        <translation>Scanner un code d&apos;invitation</translation>
    </message>
    <message>
        <source>Generate an invitation</source>
        <translation>Générer une invitation</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Add a trusted contact</source>
        <translation>Ajouter un contact de confiance</translation>
    </message>
    <message>
        <source>This page displays your trusted contacts.</source>
        <translation>Cette page affiche vos contacts de confiance.</translation>
    </message>
    <message>
        <source>You can share secrets with them securely, and you can nominate them to help you recover your data if you&apos;ve lost all your devices, or to help you recover your master password if you&apos;ve forgotten it.</source>
        <translation>Vous pouvez partager des secrets avec eux de façon sécurisée, et vous pouvez les désigner pour vous aider à récupérer vos données si vous avez perdu tous vos appareils ou pour vous aider à récupérer votre mot de passe maître si vous l&apos;avez oublié.</translation>
    </message>
    <message>
        <source>Please note that if you lose all your devices and also have forgotten your master password, your data will no longer be decryptable.</source>
        <translation>Attention, si vous perdez tous vos appareils et que vous avez également oublié votre mot de passe maître, vos données ne seront plus déchiffrables.</translation>
    </message>
    <message>
        <source>DANGER! You have not set up a backup of your vault with a trusted contact. If you lose all your devices, your data will be lost.</source>
        <translation>DANGER&#xa0;! Vous n&apos;avez pas configuré de sauvegarde de votre coffre-fort auprès d&apos;un contact de confiance. Si vous perdez tous vos appareils, vos données seront perdues.</translation>
    </message>
    <message>
        <source>DANGER! You have not set up a backup of your master password with a trusted contact. You will not be able to use the forgotten password procedure. Go to &quot;menu&quot; &gt; &quot;Vault&apos;s password &amp; biometry&quot; to active the backup.</source>
        <translation>DANGER&#xa0;! Vous n&apos;avez pas configuré de sauvegarde de votre mot de passe maître auprès d&apos;un contact de confiance. Vous ne pourrez pas utiliser la procédure de mot de passe oublié. Rendez-vous dans &quot;menu&quot; &gt; &quot;Mot de passe de votre coffre &amp; biométrie&quot; pour activer la sauvegarde.</translation>
    </message>
    <message>
        <source>No trusted contacts.</source>
        <translation>Aucun contact de confiance.</translation>
    </message>
    <message>
        <source>Select a contact</source>
        <translation>Choisir un contact</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Send a backup of my master password</source>
        <translation>Confier une sauvegarde de mon mot de passe maître</translation>
    </message>
    <message>
        <source>Generate a data recovery code</source>
        <translation>Générer un code de récupération des données</translation>
    </message>
    <message>
        <source>Generate a master password recovery code</source>
        <translation>Générer un code de récupération du mot de passe principal</translation>
    </message>
    <message>
        <source>Reinvite</source>
        <translation>Réinviter</translation>
    </message>
    <message>
        <source>Edit name</source>
        <translation>Modifier le nom</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Other actions</source>
        <translation>Autres actions</translation>
    </message>
    <message>
        <source>My data</source>
        <translation>Mes données</translation>
    </message>
    <message>
        <source>My contact&apos;s data</source>
        <translation>Données de mon contact</translation>
    </message>
    <message>
        <source>My data backup</source>
        <translation>Sauvegarde de mon coffre-fort</translation>
    </message>
    <message>
        <source>My master password backup</source>
        <translation>Sauvegarde de mon mot de passe maître</translation>
    </message>
    <message>
        <source>Their data backup</source>
        <translation>Sauvegarde de son coffre-fort</translation>
    </message>
    <message>
        <source>Their master password backup</source>
        <translation>Sauvegarde de son mot de passe maître</translation>
    </message>
</context>
<context>
    <name>CreateMasterPasswordScreen</name>
    <message>
        <source>Choose a master password</source>
        <translation>Choisissez un mot de passe maître</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Mot de passe</translation>
    </message>
    <message>
        <source>Suggestions:</source>
        <translation>Suggestions :</translation>
    </message>
    <message>
        <source>Your vault&apos;s password</source>
        <translation>Mot de passe de votre coffre</translation>
    </message>
    <message>
        <source>Repeat password</source>
        <translation>Confirmer le mot de passe</translation>
    </message>
    <message>
        <source>The entered passwords are different</source>
        <translation>Les mots de passe saisis sont différents</translation>
    </message>
    <message>
        <source>I will not forget this password</source>
        <translation>Je n&apos;oublierai pas ce mot de passe</translation>
    </message>
</context>
<context>
    <name>CreateVaultScaffold</name>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
</context>
<context>
    <name>CreateVaultScreen</name>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuer</translation>
    </message>
    <message>
        <source>Vault setup</source>
        <translation>Configuration d&apos;un coffre-fort</translation>
    </message>
    <message>
        <source>Free of charge and with no registration required, the PERSONAL vault stores your data on your devices.</source>
        <translation>Gratuit et sans inscription, le coffre-fort PERSONNEL stocke vos données sur vos appareils.</translation>
    </message>
    <message>
        <source>You can synchronise your vault on all your devices thanks to an end-to-end encrypted cloud system that is totally inviolable and completely confidential. By design, not even Tessaly employees can decrypt it.</source>
        <translation>Vous pouvez synchroniser votre coffre-fort sur tous vos appareils grâce à un système cloud chiffré de bout en bout, totalement inviolable et parfaitement confidentiel. Par conception, même les employés de Tessaly ne peuvent pas les déchiffrer.</translation>
    </message>
    <message>
        <source>PERSONAL vault</source>
        <translation>Coffre-fort PERSONNEL</translation>
    </message>
    <message>
        <source>New to Tessaly</source>
        <translation>Nouveau sur Tessaly</translation>
    </message>
    <message>
        <source>Create a new virgin vault</source>
        <translation>Créer un nouveau coffre-fort vierge</translation>
    </message>
    <message>
        <source>You can also read our </source>
        <translation>Vous pouvez également lire notre </translation>
    </message>
    <message>
        <source>privacy policy</source>
        <translation>charte données personnelles</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Terminer</translation>
    </message>
    <message>
        <source>Name of your vault</source>
        <translation>Nom de votre coffre-fort</translation>
    </message>
    <message>
        <source>Eg. </source>
        <translation>Ex. </translation>
    </message>
    <message>
        <source>I agree to the </source>
        <translation>J&apos;accepte les </translation>
    </message>
    <message>
        <source>terms and conditions of use</source>
        <translation>conditions générales d&apos;utilisation</translation>
    </message>
    <message>
        <source>Already a Tessaly user</source>
        <translation>Déjà utilisateur de Tessaly</translation>
    </message>
    <message>
        <source>Synchronize my existing vault from another device</source>
        <translation>Synchroniser mon coffre-fort existant depuis un autre appareil</translation>
    </message>
    <message>
        <source>Recover my vault that was backed up at one of my trusted contacts</source>
        <translation>Récupérer mon coffre-fort sauvegardé chez l&apos;un de mes contacts de confiance</translation>
    </message>
    <message>
        <source>Validate</source>
        <translation>Valider</translation>
    </message>
</context>
<context>
    <name>DeviceList</name>
    <message>
        <source> (current)</source>
        <translation> (actuel)</translation>
    </message>
    <message>
        <source>Device actions</source>
        <translation>Actions de l&apos;appareil</translation>
    </message>
    <message>
        <source>Cannot revoke %1</source>
        <translation>Impossible de révoquer %1</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Type new device name</source>
        <translation>Saisissez le nouveau nom de l&apos;appareil</translation>
    </message>
    <message>
        <source>Cannot rename device : %1</source>
        <translation>Impossible de renommer l&apos;appareil : %1</translation>
    </message>
    <message>
        <source>An error occured.</source>
        <translation>Une erreur est survenue</translation>
    </message>
</context>
<context>
    <name>DeviceRevocation</name>
    <message>
        <source>Revoke %1</source>
        <translation>Révoquer %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Revoke</source>
        <translation>Révoquer</translation>
    </message>
    <message>
        <source>This device will not be able to connect to this vault anymore. You will still be able to enroll another device. Your data will not be deleted from the server.</source>
        <translation>Cet appareil ne pourra plus se connecter à ce coffre, mais vous pourrez toujours enroller un nouvel appareil. Vos données ne seront pas supprimées du serveur.</translation>
    </message>
    <message>
        <source>You will be disconnected.</source>
        <translation>Vous serez déconnecté.</translation>
    </message>
    <message>
        <source>DANGER! this is your only device. If you continue, you will lose the ability to reset your master password because this feature only works from an authorized device. Make sure you have not forgotten your master password.</source>
        <translation>DANGER&#xa0;! C&apos;est votre dernier appareil. Si vous poursuivez, vous ne pourrez plus réinitialiser votre mot de passe maître parce que cette fonctionnalité ne fonctionne qu&apos;à partir d&apos;un appareil autorisé. Assurez-vous de ne pas avoir oublié votre mot de passe maître.</translation>
    </message>
    <message>
        <source>This device will no longer be able to synchronize with this vault but this action will not delete the data stored locally on the device.</source>
        <translation>Cet appareil ne pourra plus synchroniser ce coffre-fort mais cette action n&apos;effacera pas les données stockées localement sur cet appareil.</translation>
    </message>
    <message>
        <source>If you fear your data may have been compromised, do change all your passwords as soon as possible after the revocation.</source>
        <translation>Si vous craignez que vos données n&apos;aient été compromises, modifiez tous vos mots de passe dès que possible après la révocation.</translation>
    </message>
</context>
<context>
    <name>DisplayFormatters</name>
    <message>
        <source>%1 days left</source>
        <translation>%1 jours restants</translation>
    </message>
    <message>
        <source>%1 hours left</source>
        <translation>%1 heures restantes</translation>
    </message>
    <message>
        <source>1 hour left</source>
        <translation>1 heure restante</translation>
    </message>
    <message>
        <source>%1 minutes left</source>
        <translation>%1 minutes restantes</translation>
    </message>
    <message>
        <source>1 minute left</source>
        <translation>1 minute restante</translation>
    </message>
    <message>
        <source>expired</source>
        <translation>expirée</translation>
    </message>
    <message>
        <source>less than a minute left</source>
        <translation>moins d&apos;une minute restante</translation>
    </message>
    <message>
        <source>The password strength could not be evaluated. Please contact us.</source>
        <translation>La force du mot de passe n&apos;a pas pu être évaluée. Veuillez nous contacter.</translation>
    </message>
    <message>
        <source>Robust and unique, it&apos;s perfect!</source>
        <translation>Robuste et unique, c&apos;est parfait !</translation>
    </message>
    <message>
        <source>Somewhat weak but no reused. Think about changing it.</source>
        <translation>Assez faible mais non réutilisé. Pensez à le changer.</translation>
    </message>
    <message>
        <source>Somewhat weak and reused %1 times. Think about changing it.</source>
        <translation>Assez faible et réutilisé %1 fois. Pensez à le changer.</translation>
    </message>
    <message>
        <source>Robust but reused %1 times. Think about changing it.</source>
        <translation>Robuste mais réutilisé %1 fois. Pensez à le changer.</translation>
    </message>
    <message>
        <source>Very weak (but unique). Change it urgently!</source>
        <translation>Très faible (mais unique). À changer d&apos;urgence&#xa0;!</translation>
    </message>
    <message>
        <source>Very weak and reused %1 times. Change it urgently!</source>
        <translation>Très faible et réutilisé %1 fois. À changer d&apos;urgence&#xa0;!</translation>
    </message>
    <message>
        <source>Somewhat weak but reused %1 times. Change it urgently!</source>
        <translation>Assez faible et réutilisé %1 fois. À changer d&apos;urgence&#xa0;!</translation>
    </message>
    <message>
        <source>Robust but reused %1 times. Change it urgently!</source>
        <translation>Robuste mais réutilisé %1 fois. À changer d&apos;urgence&#xa0;!</translation>
    </message>
    <message>
        <source>a moment ago</source>
        <translation>il y a un instant</translation>
    </message>
    <message>
        <source>a minute ago</source>
        <translation>il y a une minute</translation>
    </message>
    <message>
        <source>%1 minutes ago</source>
        <translation>il y a %1 minutes</translation>
    </message>
    <message>
        <source>about an hour ago</source>
        <translation>il y a environ une heure</translation>
    </message>
    <message>
        <source>%1 hours ago</source>
        <translation>il y a %1 heures</translation>
    </message>
    <message>
        <source>a day ago</source>
        <translation>il y a un jour</translation>
    </message>
    <message>
        <source>%1 days ago</source>
        <translation>il y a %1 jours</translation>
    </message>
    <message>
        <source>about a month ago</source>
        <translation>il y a environ un mois</translation>
    </message>
    <message>
        <source>%1 months ago</source>
        <translation>il y a %1 mois</translation>
    </message>
    <message>
        <source>about a year ago</source>
        <translation>il y a environ un an</translation>
    </message>
    <message>
        <source>%1 years ago</source>
        <translation>il y a %1 ans</translation>
    </message>
</context>
<context>
    <name>ExceptionMessages</name>
    <message>
        <source>The server encountered an internal error.</source>
        <translation>Le serveur a produit une erreur interne.</translation>
    </message>
    <message>
        <source>The server request timed out.</source>
        <translation>Le serveur a mis trop de temps à répondre.</translation>
    </message>
    <message>
        <source>Your app is not up to date.</source>
        <translation>Votre application n&apos;est pas à jour.</translation>
    </message>
    <message>
        <source>No data backup for this contact.</source>
        <translation>Aucune sauvegarde de données pour ce contact.</translation>
    </message>
    <message>
        <source>Cannot decrypt backup data. Please contact our support.</source>
        <translation>Impossible de déchiffrer la sauvegarde de données. Veuillez contacter notre support.</translation>
    </message>
    <message>
        <source>No master password backup for this contact.</source>
        <translation>Aucune sauvegarde de mot de passe maître pour ce contact.</translation>
    </message>
    <message>
        <source>Biometry not configured.</source>
        <translation>Biométrie non configurée.</translation>
    </message>
    <message>
        <source>Failed to decrypt data using biometry.</source>
        <translation>Erreur de déchiffrement des données avec la biométrie.</translation>
    </message>
    <message>
        <source>Successfully decrypted data but it is corrupted.</source>
        <translation>Les données ont été déchiffrées mais sont corrompues.</translation>
    </message>
    <message>
        <source>Biometric authentication cancelled.</source>
        <translation>Authentification biométrique annulée.</translation>
    </message>
    <message>
        <source>Biometric authentication failed.</source>
        <translation>L&apos;authentification biométrique a échoué.</translation>
    </message>
    <message>
        <source>Biometric authentication failed and has been temporarily disabled by the system.</source>
        <translation>L&apos;authentification biométrique a échoué et a été temporairement désactivée par le système.</translation>
    </message>
    <message>
        <source>Biometric authentication is disabled because a security update is required on your system.</source>
        <translation>L&apos;authentification biométrique est désactivée parce qu&apos;une mise à jour de sécurité est requise sur votre système.</translation>
    </message>
    <message>
        <source>Biometric authentication failed because it is being used on another app.</source>
        <translation>L&apos;authentification biométrique a échoué car elle est utilisée par une autre application.</translation>
    </message>
    <message>
        <source>Biometric authentication failed because the device is missing.</source>
        <translation>L&apos;authentification biométrique a échoué car l&apos;appareil est manquant.</translation>
    </message>
    <message>
        <source>Biometric authentication failed because the user is no longer enrolled.</source>
        <translation>L&apos;authentification biométrique a échoué car l&apos;utilisateur n&apos;est plus enrôlé.</translation>
    </message>
    <message>
        <source>Biometric authentication is disabled by system policy.</source>
        <translation>L&apos;authentification biométrique est désactivée par la politique du système.</translation>
    </message>
    <message>
        <source>Cannot setup biometry if master password is not set.</source>
        <translation>Impossible de configurer la biométrie si le mot de passe principal n&apos;est pas défini.</translation>
    </message>
    <message>
        <source>The format of the encrypted data was not the expected one. Please update your application.</source>
        <translation>Le format des données cryptées n&apos;était pas celui attendu. Veuillez mettre à jour votre application.</translation>
    </message>
    <message>
        <source>CSV file is empty.</source>
        <translation>Le fichier CSV est vide.</translation>
    </message>
    <message>
        <source>This is not a standard KeePass XML export file.</source>
        <translation>Ceci n&apos;est pas un fichier d&apos;export XML KeePass standard.</translation>
    </message>
    <message>
        <source>Cannot read the data storage folder (type 3). Please contact our support.</source>
        <translation>Impossible d&apos;accéder au dossier de stockage des données (type 3). Veuillez contacter notre support.</translation>
    </message>
    <message>
        <source>Tessaly PRO route not found.</source>
        <translation>Une route Tessaly PRO n&apos;a pas été trouvée.</translation>
    </message>
    <message>
        <source>Unauthorized email address.</source>
        <translation>Adresse email non autorisée.</translation>
    </message>
    <message>
        <source>User has been deactivated.</source>
        <translation>L&apos;utilisateur a été désactivé.</translation>
    </message>
    <message>
        <source>You are not authorized to use your PRO vault on this platform.</source>
        <translation>Vous n&apos;êtes pas autorisés à utiliser votre coffre-fort PRO sur cette plateforme.</translation>
    </message>
    <message>
        <source>Your device was revoked.</source>
        <translation>Votre appareil a été révoqué.</translation>
    </message>
    <message>
        <source>Your device was deactivated by an administrator.</source>
        <translation>Votre appareil a été désactivé par un administrateur.</translation>
    </message>
    <message>
        <source>Your email address has changed.</source>
        <translation>Votre adresse électronique a changé.</translation>
    </message>
    <message>
        <source>Pending authorization.</source>
        <translation>Autorisation en attente</translation>
    </message>
    <message>
        <source>Waiting for an administrator authorization.</source>
        <translation>En attente d&apos;autorisation d&apos;un administrateur.</translation>
    </message>
    <message>
        <source>Wrong validation code.</source>
        <translation>Code de validation erroné</translation>
    </message>
    <message>
        <source>Your code has expired.</source>
        <translation>Votre code a expiré.</translation>
    </message>
    <message>
        <source>The device authentication has failed (this error does not come from the password you typed).</source>
        <translation>L&apos;authentification d&apos;appareil a échouée (cette erreur ne vient pas du mot de passe que vous avez saisi).</translation>
    </message>
    <message>
        <source>The data is obsolete.</source>
        <translation>Les données sont obsolètes.</translation>
    </message>
    <message>
        <source>Your admin needs to authorize your password reset request.</source>
        <translation>Votre administrateur doit autoriser votre demande de réinitialisation de mot de passe.</translation>
    </message>
    <message>
        <source>The password reset request was not found on the server.</source>
        <translation>La demande de réinitialisation de mot de passe n&apos;a pas été trouvée sur le serveur.</translation>
    </message>
    <message>
        <source>Wrong code.</source>
        <translation>Code erroné.</translation>
    </message>
    <message>
        <source>Code expired.</source>
        <translation>Code expiré.</translation>
    </message>
    <message>
        <source>The password backup cannot be decrypted on this device. Try again from another of your devices, or contact your administrator.</source>
        <translation>La sauvegarde du mot de passe ne peut pas être déchiffrée sur cet appareil. Essayez depuis un autre de vos appareils, ou contactez votre administrateur.</translation>
    </message>
    <message>
        <source>You are the last owner of this shared vault.</source>
        <translation>Vous êtes le dernier propriétaire de ce coffre-fort partagé.</translation>
    </message>
    <message>
        <source>This operation is forbidden when offline to avoid inconsistencies.</source>
        <translation>Cette opération est interdite hors ligne pour éviter des incohérences.</translation>
    </message>
    <message>
        <source>The contact has been revoked.</source>
        <translation>Le contact a été révoqué.</translation>
    </message>
    <message>
        <source>Contact invitation is still pending.</source>
        <translation>L&apos;invitation du contact est encore en attente.</translation>
    </message>
    <message>
        <source>Your access to this shared vault has been revoked.</source>
        <translation>Votre accès à ce coffre-fort partagé a été révoqué.</translation>
    </message>
    <message>
        <source>The shared vault was not found on server.</source>
        <translation>Le coffre-fort partagé n&apos;a pas été trouvé sur le serveur.</translation>
    </message>
    <message>
        <source>You cannot be a trusted contact for yourself.</source>
        <translation>Vous ne pouvez pas être un contact de confiance pour vous-même.</translation>
    </message>
    <message>
        <source>This invitation has been cancelled.</source>
        <translation>Cette invitation a été annulée.</translation>
    </message>
    <message>
        <source>Incomplete synchronisation.</source>
        <translation>Synchronisation incomplète.</translation>
    </message>
    <message>
        <source>Wrong master password.</source>
        <translation>Mot de passe maître erroné</translation>
    </message>
    <message>
        <source>Your data cannot be decrypted, it might be corrupted. Please contact our support.</source>
        <translation>Impossible de déchiffrer vos données. Elles ont peut-être été corrompues. Veuillez contacter notre support.</translation>
    </message>
    <message>
        <source>No data for this vault.</source>
        <translation>Aucune donnée pour ce coffre-fort.</translation>
    </message>
    <message>
        <source>This vault is locked.</source>
        <translation>Ce coffre-fort est verrouillé.</translation>
    </message>
    <message>
        <source>Cannot decrypt data.</source>
        <translation>Impossible de déchiffrer les données.</translation>
    </message>
    <message>
        <source>Your vault misses a technical id, please unlock it again.</source>
        <translation>Il manque un identifiant technique dans votre coffre-fort, veuillez le déverrouiller à nouveau.</translation>
    </message>
    <message>
        <source>Cannot move a shared folder to another shared folder</source>
        <translation>Impossible de déplacer un dossier partagé dans un autre dossier partagé</translation>
    </message>
    <message>
        <source>A folder containing a shared folder cannot be shared.</source>
        <translation>Un dossier contenant un dossier partagé ne peut pas être partagé.</translation>
    </message>
    <message>
        <source>The password was not set because your data backup could not be updated (maybe an internet connection error).</source>
        <translation>Le mot de passe n&apos;a pas été configuré car votre sauvegarde de données n&apos;a pas pu être mise-à-jour (peut-être un problème de connexion internet).</translation>
    </message>
    <message>
        <source>Incorrect code (first part)</source>
        <translation>Code incorrect (première partie)</translation>
    </message>
    <message>
        <source>Invalid code</source>
        <translation>Code erroné</translation>
    </message>
    <message>
        <source>Expired code</source>
        <translation>Code expiré</translation>
    </message>
    <message>
        <source>This code has already been consumed</source>
        <translation>Ce code a déjà été consommé</translation>
    </message>
    <message>
        <source>An error occured.</source>
        <translation>Une erreur est survenue</translation>
    </message>
    <message>
        <source>Your vault&apos;s email address does not match the SSO identifier you used.</source>
        <translation>L&apos;adresse email de votre coffre-fort ne correspond pas à l&apos;identifiant SSO que vous avez utilisé.</translation>
    </message>
    <message>
        <source>The fallback recovery procedure has already been activated on another device.</source>
        <translation>La procédure de récupération de secours a déjà été activée sur un autre appareil.</translation>
    </message>
    <message>
        <source>The fallback recovery procedure has not been configured for your vault.</source>
        <translation>La procédure de récupération de secours n&apos;a pas été configurée pour votre coffre-fort.</translation>
    </message>
    <message>
        <source>POTENTIAL HACK ATTEMPT! Sharing public key was changed on the server.</source>
        <translation>PROBABLE TENTATIVE DE HACK&#xa0;! La clé publique de partage a été changée sur le serveur.</translation>
    </message>
    <message>
        <source>POTENTIAL HACK ATTEMPT! Signing public key was changed on the server.</source>
        <translation>PROBABLE TENTATIVE DE HACK&#xa0;! La clé publique de signature a été changée sur le serveur.</translation>
    </message>
    <message>
        <source>You have already approved or refused this change.</source>
        <translation>Vous avez déjà accepté ou refusé ce changement.</translation>
    </message>
    <message>
        <source>Security alert: The fallback protocole configuration seems to have been corrupted!</source>
        <translation>Alerte de sécurité&#xa0;: La configuration du protocole de secours semble avoir été corrompue&#xa0;!</translation>
    </message>
    <message>
        <source>Network error: %1</source>
        <translation>Erreur réseau&#xa0;: %1</translation>
    </message>
    <message>
        <source>Biometric authentication failed: %1</source>
        <translation>L&apos;authentification biométrique a échoué : %1</translation>
    </message>
    <message>
        <source>Connection refused by partner: error %1.</source>
        <translation>Connexion refusée par le partenaire&#xa0;: erreur %1.</translation>
    </message>
    <message>
        <source>Wrong CSV format: %1</source>
        <translation>Format CSV incorrect : %1</translation>
    </message>
    <message>
        <source>This file cannot be imported: %1</source>
        <translation>Ce fichier ne peut pas être importé : %1</translation>
    </message>
    <message>
        <source>Too many failed attempts. Please try again in %1s.</source>
        <translation>Trop de tentatives échouées. Veuillez réessayer dans %1s.</translation>
    </message>
    <message>
        <source>Unable to decrypt shared vault %1.</source>
        <translation>Impossible de déchiffrer le coffre-fort partagé %1.</translation>
    </message>
    <message>
        <source>Error on the shared vault %1. An unauthorized person may be trying to access it.</source>
        <translation>Erreur sur le coffre-fort partagé %1. Une personne non-autorisée tente peut-être d&apos;y accéder.</translation>
    </message>
    <message>
        <source>Some objects sent by %1 could not be decrypted</source>
        <translation>Certains objets envoyés par %1 n&apos;ont pas pu être déchiffrés.</translation>
    </message>
    <message>
        <source>HttpTransportException: %1 request to %2 threw %3</source>
        <translation>HttpTransportException: La requête %1 à %2 a lancé l&apos;erreur %3</translation>
    </message>
    <message>
        <source>Error opening %1</source>
        <translation>Erreur d&apos;ouverture de %1</translation>
    </message>
</context>
<context>
    <name>FolderNameField</name>
    <message>
        <source>This field is required</source>
        <translation>Ce champ est requis</translation>
    </message>
</context>
<context>
    <name>FolderPicker</name>
    <message>
        <source>Pick a folder</source>
        <translation>Choisissez un dossier</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Pick folder &quot;%1&quot;?</source>
        <translation>Choisir le dossier &quot;%1&quot; ?</translation>
    </message>
    <message>
        <source>Create in folder</source>
        <translation>Ajouter au dossier</translation>
    </message>
    <message>
        <source>Folder name</source>
        <translation>Nom du dossier</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
</context>
<context>
    <name>ForgottenPasswordScreen</name>
    <message>
        <source>New password</source>
        <translation>Nouveau mot de passe</translation>
    </message>
    <message>
        <source>Password updated</source>
        <translation>Mot de passe mis à jour</translation>
    </message>
    <message>
        <source>Forgotten password</source>
        <translation>Mot de passe oublié</translation>
    </message>
    <message>
        <source>If you have setup a forgotten password with one of your trusted contacts, you must ask them to generate a code for you to type/scan here.</source>
        <translation>Si vous avez activé la procédure de mot de passe oublié avec l&apos;un de vos contacts Tessaly, vous devez lui demander de générer un code pour vous.</translation>
    </message>
</context>
<context>
    <name>MasterPasswordStrengthWidget</name>
    <message>
        <source>Weak</source>
        <translation>Faible</translation>
    </message>
    <message>
        <source>Strong</source>
        <translation>Fort</translation>
    </message>
    <message>
        <source>Very strong</source>
        <translation>Très fort</translation>
    </message>
</context>
<context>
    <name>NewContactQRScreen</name>
    <message>
        <source>Hello,</source>
        <translation>Bonjour,</translation>
    </message>
    <message>
        <source>I would like to be able to share password with you via Tessaly. It is a free and secure password manager app.</source>
        <translation>J&apos;aimerais pouvoir partager des mots de passe avec vous via Tessaly. C&apos;est une application gratuite et sécurisée de gestion de mots de passe.</translation>
    </message>
    <message>
        <source>Simply click on this link to accept this invitation : </source>
        <translation>Cliquez simplement sur ce lien pour accepter cette invitation : </translation>
    </message>
    <message>
        <source> .</source>
        <translation> .</translation>
    </message>
    <message>
        <source>Notice this link is private and can only be used once. It cannot be shared. It will expire on </source>
        <translation>Notez que ce lien est privé et ne peut être utilisé qu&apos;une seule fois. Il ne peut pas être partagé. Il expirera le </translation>
    </message>
    <message>
        <source> at </source>
        <translation> à </translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Terminer</translation>
    </message>
</context>
<context>
    <name>NewContactScreen</name>
    <message>
        <source>This field is required</source>
        <translation>Ce champ est requis</translation>
    </message>
    <message>
        <source>Name already taken</source>
        <translation>Ce contact existe déjà</translation>
    </message>
    <message>
        <source>Ex: </source>
        <translation>Ex: </translation>
    </message>
    <message>
        <source>New trusted contact name</source>
        <translation>Nom du nouveau contact de confiance</translation>
    </message>
</context>
<context>
    <name>NextRetryTimer</name>
    <message>
        <source>Too many attempts, retry in </source>
        <translation>Trop de tentatives erronées, réessayez dans </translation>
    </message>
</context>
<context>
    <name>PageAppBar</name>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
</context>
<context>
    <name>PasswordDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Type your master password in order to connect to:</source>
        <translation>Saisissez votre mot de passe maître afin de vous connecter à :</translation>
    </message>
    <message>
        <source>Your vault&apos;s password</source>
        <translation>Mot de passe de votre coffre</translation>
    </message>
    <message>
        <source>Forgotten password?</source>
        <translation>Mot de passe oublié ?</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuer</translation>
    </message>
    <message>
        <source>This field is required</source>
        <translation>Ce champ est requis</translation>
    </message>
    <message>
        <source>Wrong password</source>
        <translation>Mot de passe erroné</translation>
    </message>
    <message>
        <source>An error occured.</source>
        <translation>Une erreur est survenue</translation>
    </message>
</context>
<context>
    <name>PersoSharedVaultInfosScreen</name>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source> Exclude from shared vault</source>
        <translation> Exclure du dossier partagé</translation>
    </message>
    <message>
        <source> Leave shared vault</source>
        <translation> Quitter le dossier partagé</translation>
    </message>
    <message>
        <source>Make owner</source>
        <translation>Donner les droits d&apos;administration</translation>
    </message>
    <message>
        <source>Remove ownership</source>
        <translation>Retirer les droits d&apos;administration</translation>
    </message>
    <message>
        <source>%1 accesses</source>
        <translation>Accès de %1</translation>
    </message>
    <message>
        <source> Add a recipient</source>
        <translation> Ajouter un destinataire</translation>
    </message>
    <message>
        <source>me</source>
        <translation>moi</translation>
    </message>
    <message>
        <source>Owner</source>
        <translation>Propriétaire</translation>
    </message>
    <message>
        <source>Cannot invite contact</source>
        <translation>Impossible d&apos;inviter le contact</translation>
    </message>
    <message>
        <source>No trusted contact to invite</source>
        <translation>Aucun contact de confiance à inviter</translation>
    </message>
    <message>
        <source>This contact has not yet accepted your invitation.</source>
        <translation>Ce contact n&apos;a pas encore accepté votre invitation.</translation>
    </message>
    <message>
        <source>Successfully invited contact</source>
        <translation>Contact invité avec succès</translation>
    </message>
    <message>
        <source>He/she will be able to perform potentially destructive actions on elements of this shared vault.</source>
        <translation>Il/elle pourra effectuer des actions potentiellement destructrices sur les éléments de ce dossier partagé.</translation>
    </message>
    <message>
        <source>Make %1 owner of this shared vault?</source>
        <translation>Donner les droits d&apos;administration à %1 sur ce dossier partagé ?</translation>
    </message>
    <message>
        <source>Cannot promote %1 to owner: %2</source>
        <translation>Impossible de donner les droits d&apos;administration à %1 : %2</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Remove %1 ownership of this shared vault?</source>
        <translation>Retirer les droits d&apos;administration de %1 sur ce dossier partagé ?</translation>
    </message>
    <message>
        <source>Cannot revoke %1 %2</source>
        <translation>Impossible de retirer les droits d&apos;administration de %1 : %2</translation>
    </message>
    <message>
        <source>He/she will not be able to access it anymore.</source>
        <translation>Il/elle ne pourra plus y accéder.</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Exclure</translation>
    </message>
    <message>
        <source>Remove %1 access to %2 ?</source>
        <translation>Enlever l&apos;accès à %1 pour %2 ?</translation>
    </message>
    <message>
        <source>The recipients exclusion failed.</source>
        <translation>Échec de l&apos;exclusion des destinataires.</translation>
    </message>
    <message>
        <source>Contact exluded</source>
        <translation>Contact exclu</translation>
    </message>
    <message>
        <source>You will not be able to access it anymore.</source>
        <translation>Vous ne pourrez plus y accéder.</translation>
    </message>
    <message>
        <source>Leave</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Leave this shared vault?</source>
        <translation>Quitter ce coffre-fort partagé&#xa0;?</translation>
    </message>
    <message>
        <source>Cannot leave shared vault</source>
        <translation>Impossible de quitter le coffre-fort partagé</translation>
    </message>
    <message>
        <source>Shared vault left</source>
        <translation>Coffre-fort partagé quitté</translation>
    </message>
</context>
<context>
    <name>PhysicalDataTransferCodeInput</name>
    <message>
        <source>This field is required</source>
        <translation>Ce champ est requis</translation>
    </message>
    <message>
        <source>Wrong format</source>
        <translation>Format incorrect</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Code</translation>
    </message>
</context>
<context>
    <name>QRButton</name>
    <message>
        <source>Scan</source>
        <translation>Scanner</translation>
    </message>
    <message>
        <source>Scanning with a camera is not available on this computer: type the code.</source>
        <translation>La lecture par caméra n&apos;est pas disponible sur cet ordinateur&#xa0;: saisissez le code.</translation>
    </message>
</context>
<context>
    <name>RecoverVaultScreen</name>
    <message>
        <source>Type your master password to continue</source>
        <translation>Saisissez votre mot de passe maître pour continuer</translation>
    </message>
    <message>
        <source>Recovery of saved data</source>
        <translation>Récupération des données sauvegardées</translation>
    </message>
    <message>
        <source>Ask one of your trusted contacts to whom you have entrusted a backup of your data to generate a recovery code for you.</source>
        <translation>Demandez à l&apos;un de vos contacts de confiance à qui vous avez confié votre sauvegarde de vous générer un code de récupération.</translation>
    </message>
</context>
<context>
    <name>SharedDialogs</name>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>This field is required</source>
        <translation>Ce champ est requis</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Connect a new device</source>
        <translation>Connecter un nouvel appareil</translation>
    </message>
    <message>
        <source>Scan this QR code or copy this URL on your new device.</source>
        <translation>Scannez ce QR code ou copiez cette URL sur votre nouvel appareil.</translation>
    </message>
    <message>
        <source>Url</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>Select an account</source>
        <translation>Choisissez un compte</translation>
    </message>
</context>
<context>
    <name>SharedTexts</name>
    <message>
        <source>Verifying %1...</source>
        <translation>Vérification de %1...</translation>
    </message>
</context>
<context>
    <name>SharedVaultCreationForm</name>
    <message>
        <source>Shared folder name</source>
        <translation>Nom du dossier partagé</translation>
    </message>
    <message>
        <source>Your name to display in the shared folder</source>
        <translation>Votre nom pour ce dossier partagé</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Terminer</translation>
    </message>
</context>
<context>
    <name>TessalyNotifications</name>
    <message>
        <source>Could not copy content to clipboard.</source>
        <translation>La copie dans le presse-papier a échoué.</translation>
    </message>
</context>
<context>
    <name>VaultListScreen</name>
    <message>
        <source>Your data will be erased from this device. If you have not synced your vault on another device, your data will be lost forever.</source>
        <translation>Vos données seront effacées sur cet appareil. Si vous n&apos;avez pas synchronisé votre coffre-fort sur un autre appareil, toutes vos données seront définitivement perdues !</translation>
    </message>
    <message>
        <source>Remove this vault?</source>
        <translation>Supprimer ce coffre-fort ?</translation>
    </message>
    <message>
        <source>You will loose the ability to use the password forgotten procedure if this is your last authorized device.</source>
        <translation>Vous perdrez la faculté d&apos;utiliser la procédure de mot de passe oublié s&apos;il s&apos;agit de votre dernier appareil autorisé.</translation>
    </message>
    <message>
        <source>Delete vault on this device</source>
        <translation>Supprimer le coffre-fort sur cet appareil</translation>
    </message>
    <message>
        <source>The vault deletion failed</source>
        <translation>La suppression du coffre a échoué</translation>
    </message>
    <message>
        <source>Vault and associated data deleted</source>
        <translation>Coffre-fort et données associées supprimées</translation>
    </message>
    <message>
        <source>Welcome to Tessaly, the password vault for teams and families.</source>
        <translation>Bienvenue dans Tessaly, le coffre-fort de mots de passe pour les équipes et les familles.</translation>
    </message>
    <message>
        <source>Add a vault</source>
        <translation>Ajouter un coffre-fort</translation>
    </message>
</context>
<context>
    <name>VaultPairingScreen</name>
    <message>
        <source>Invalid code</source>
        <translation>Code erroné</translation>
    </message>
    <message>
        <source>Type vault password</source>
        <translation>Entrer le mot de passe du coffre</translation>
    </message>
    <message>
        <source>Pairing of this device with an existing vault on another device</source>
        <translation>Appairer cet appareil avec un coffre-fort existant sur un autre appareil</translation>
    </message>
    <message>
        <source>Eg. John</source>
        <translation>Ex. Jean</translation>
    </message>
    <message>
        <source>To generate a code
 - Go to the &quot;Synchronized devices&quot; tab of the source device and click on the icon at the bottom right.
 - Then on Generate a synchronization code
 - Copy or scan the synchronization code below</source>
        <translation>Pour générer un code
 - Aller dans l&apos;onglet &quot;Appareils synchronisés&quot; de l&apos;appareil source et cliquer sur l&apos;icône en bas à droite.
 - Puis sur Générer un code de synchronisation
 - Copier ou scanner le code de synchronisation ci-dessous</translation>
    </message>
</context>
<context>
    <name>VaultScreen</name>
    <message>
        <source>Later</source>
        <translation>Plus tard</translation>
    </message>
    <message>
        <source>To strengthen the security of your vault, we recommend you restrict its access by setting a password.</source>
        <translation>Pour renforcer la sécurité de votre coffre-fort, nous vous conseillons d&apos;en restreindre l&apos;accès en définissant un mot de passe.</translation>
    </message>
    <message>
        <source>Define a master password</source>
        <translation>Définir un mot de passe maître</translation>
    </message>
    <message>
        <source>Password locking</source>
        <translation>Verrouillage par mot de passe</translation>
    </message>
    <message>
        <source>Lock vault</source>
        <translation>Verrouiller le coffre-fort</translation>
    </message>
    <message>
        <source>An error occured.</source>
        <translation>Une erreur est survenue</translation>
    </message>
    <message>
        <source>Credentials</source>
        <translation>Identifiants</translation>
    </message>
    <message>
        <source>Payment methods</source>
        <translation>Moyens de paiement</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Appareils</translation>
    </message>
    <message>
        <source>Trusted contacts</source>
        <translation>Contacts de confiance</translation>
    </message>
    <message>
        <source>Trash</source>
        <translation>Corbeille</translation>
    </message>
</context>
<context>
    <name>VaultTile</name>
    <message>
        <source>Vault actions</source>
        <translation>Actions du coffre-fort</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
</context>
<context>
    <name>onDefinePasswordPressed</name>
    <message>
        <source>The password could not be set</source>
        <translation>Le mot de passe n&apos;a pas pu être configuré</translation>
    </message>
    <message>
        <source>Password saved</source>
        <translation>Mot de passe enregistré</translation>
    </message>
</context>
<context>
    <name>selectVaultToUnlock</name>
    <message>
        <source>Connect</source>
        <translation>Se connecter</translation>
    </message>
    <message>
        <source>Unlock vault</source>
        <translation>Déverrouiller le coffre</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Waiting for an administrator authorization.</source>
        <translation>En attente d&apos;autorisation d&apos;un administrateur.</translation>
    </message>
    <message>
        <source>Your device was deactivated by an administrator.</source>
        <translation>Votre appareil a été désactivé par un administrateur.</translation>
    </message>
    <message>
        <source>Your device was revoked.</source>
        <translation>Votre appareil a été révoqué.</translation>
    </message>
    <message>
        <source>You have no internet connection.</source>
        <translation>Vous n&apos;êtes pas connecté à internet.</translation>
    </message>
    <message>
        <source>Biometric setup is outdated, please use your password to reconfigure.</source>
        <translation>Configuration biométrique obsolète, veuillez utiliser votre mot de passe pour reconfigurer.</translation>
    </message>
    <message>
        <source>Biometric setup outdated, your vault is temporarily blocked. Please retry in a few minutes.</source>
        <translation>Configuration biométrique obsolète, votre coffre-fort est temporairement bloqué, veuillez réessayer dans quelques minutes.</translation>
    </message>
</context>
<context>
    <name>tessaly::AddFieldButton</name>
    <message>
        <source>Add a field</source>
        <translation>Ajouter un champ</translation>
    </message>
</context>
<context>
    <name>tessaly::AppServicesWrapper</name>
    <message>
        <source>Root folder</source>
        <translation>Dossier racine</translation>
    </message>
</context>
<context>
    <name>tessaly::AppStartError</name>
    <message>
        <source>The app could not initialize.</source>
        <translation>L&apos;application n&apos;a pas pu s&apos;initialiser.</translation>
    </message>
    <message>
        <source>Do not uninstall the app because that would remove your data.</source>
        <translation>Ne désinstallez pas l&apos;application pour ne pas perdre vos données.</translation>
    </message>
    <message>
        <source>Write to %1.</source>
        <translation>Écrivez à %1.</translation>
    </message>
</context>
<context>
    <name>tessaly::ClipboardButton</name>
    <message>
        <source>Copy %1</source>
        <translation>Copier le %1</translation>
    </message>
    <message>
        <source>%1 copied to clipboard</source>
        <translation>%1 copié dans le presse-papier</translation>
    </message>
</context>
<context>
    <name>tessaly::ContactRestoreCodeScreen</name>
    <message>
        <source>Send backup to restore</source>
        <translation>Envoyer la sauvegarde à restaurer</translation>
    </message>
    <message>
        <source>Send master password backup to restore</source>
        <translation>Envoyer la sauvegarde du mot de passe principal à restaurer</translation>
    </message>
    <message>
        <source>Send or show this code to %1 for scanning or copying. This code will expire on %2 at %3.</source>
        <translation>Envoyez ou montrez ce code à %1 pour qu&apos;il/elle le scanne ou le recopie. Ce code expirera le %2 à %3.</translation>
    </message>
</context>
<context>
    <name>tessaly::CredentialFilters</name>
    <message>
        <source>Advanced search &amp; filters</source>
        <translation>Recherche avancée &amp; filtres</translation>
    </message>
    <message>
        <source>Only show items which are</source>
        <translation>Afficher uniquement les éléments</translation>
    </message>
    <message>
        <source>Only show items of type</source>
        <translation>Afficher uniquement les éléments de type</translation>
    </message>
    <message>
        <source>Search fields</source>
        <translation>Champs de recherche</translation>
    </message>
    <message>
        <source>Search by tree structure</source>
        <translation>Recherche par arborescence</translation>
    </message>
    <message>
        <source>When this option is enabled, the filters you apply to your searches will be automatically saved for your next sign-ins to Tessaly. You can modify or reset them at any time.</source>
        <translation>Lorsque cette option est activée, les filtres que vous appliquez à vos recherches seront automatiquement conservés lors de vos prochaines connexions à Tessaly. Vous pourrez les modifier ou les réinitialiser à tout moment.</translation>
    </message>
    <message>
        <source>Keep my search filters</source>
        <translation>Conserver mes filtres de recherche</translation>
    </message>
    <message>
        <source>Hide items located in the root folder</source>
        <translation>Cacher les éléments du dossier racine</translation>
    </message>
    <message>
        <source>not shared</source>
        <translation>non-partagés</translation>
    </message>
    <message>
        <source>shared</source>
        <translation>partagés</translation>
    </message>
    <message>
        <source>internet account</source>
        <translation>comptes internet</translation>
    </message>
    <message>
        <source>... with a registered TOTP</source>
        <translation>... ayant un TOTP enregistré</translation>
    </message>
    <message>
        <source>... having a weak password (%1)</source>
        <translation>... ayant un mot de passe faible (%1)</translation>
    </message>
    <message>
        <source>... having a very weak password  (%1)</source>
        <translation>... ayant un mot de passe très faible (%1)</translation>
    </message>
    <message>
        <source>secret code</source>
        <translation>codes secrets</translation>
    </message>
    <message>
        <source>Pseudo/email</source>
        <translation>Pseudo/email</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Folder title</source>
        <translation>Titre de dossier</translation>
    </message>
    <message>
        <source>Credential title</source>
        <translation>Titre d&apos;identifiant</translation>
    </message>
    <message>
        <source>Url&apos;s domain name</source>
        <translation>Nom de domaine d&apos;URL</translation>
    </message>
    <message>
        <source>Scroll down</source>
        <translation>Défilez vers le bas</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Réinitialiser</translation>
    </message>
    <message>
        <source>Use / in the search to search a certain tree structure.
For example, ‘/folder/subfolder/facebook’ searches for accounts or folders matching ‘facebook’ that are direct children of a folder matching ‘subfolder’, itself a direct child of a folder matching ‘folder’ at the root.</source>
        <translation>Utilisez / dans la recherche pour chercher une certaine arborescence.
Par exemple, &apos;/dossier/sous-dossier/facebook&apos; recherche les comptes ou dossiers correspondants à &apos;facebook&apos; et qui sont directement enfants d&apos;un dossier correspondant à &apos;sous-dossier&apos; lui-même enfant direct d&apos;un dossier correspondant à &apos;dossier&apos; à la racine.</translation>
    </message>
</context>
<context>
    <name>tessaly::CredentialSelectionAppBar</name>
    <message>
        <source>Delete this item?</source>
        <translation>Supprimer cet élément&#xa0;?</translation>
    </message>
    <message>
        <source>Delete these %1 items?</source>
        <translation>Supprimer ces %1 éléments&#xa0;?</translation>
    </message>
    <message>
        <source>You cannot delete an internet account with a TOTP key. You must manually remove the TOTP key before.</source>
        <translation>Vous ne pouvez pas supprimer un compte internet avec une clé TOTP. Vous devez auparavant supprimer manuellement la clé TOTP.</translation>
    </message>
    <message>
        <source>Deletion forbidden</source>
        <translation>Suppression interdite</translation>
    </message>
    <message>
        <source>Exit selection mode</source>
        <translation>Quitter le mode sélection</translation>
    </message>
    <message>
        <source>Unselect all</source>
        <translation>Tout désélectionner</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>Tout sélectionner</translation>
    </message>
    <message>
        <source>Move to folder</source>
        <translation>Déplacer dans un dossier</translation>
    </message>
    <message>
        <source>Delete selected items</source>
        <translation>Supprimer les éléments sélectionnés</translation>
    </message>
    <message>
        <source>%1 selected</source>
        <translation>%1 sélectionné(s)</translation>
    </message>
    <message>
        <source>Items moved</source>
        <translation>Éléments déplacés</translation>
    </message>
    <message>
        <source>Cannot move selected item(s)</source>
        <translation>Impossible de déplacer le(s) élément(s) sélectionné(s)</translation>
    </message>
    <message>
        <source>You are not allowed to delete some of these shared items.</source>
        <translation>Vous n&apos;êtes pas autorisé à supprimer certains de ces éléments partagés.</translation>
    </message>
    <message>
        <source>Items deleted</source>
        <translation>Éléments supprimés</translation>
    </message>
    <message>
        <source>Cannot delete credential %1:
%2</source>
        <translation>Impossible de supprimer l&apos;élément %1 :
%2</translation>
    </message>
    <message>
        <source>Cannot delete selected item(s)</source>
        <translation>Impossible de supprimer le(s) élément(s) sélectionné(s)</translation>
    </message>
</context>
<context>
    <name>tessaly::EmergencyMessageBanner</name>
    <message>
        <source>The Tessaly team is currently working on the resolution of an incident.</source>
        <translation>L&apos;équipe Tessaly travaille sur la résolution d&apos;un incident en cours.</translation>
    </message>
    <message>
        <source>Click here for more information.</source>
        <translation>Cliquez ici pour en savoir plus.</translation>
    </message>
    <message>
        <source>Urgent message</source>
        <translation>Message urgent</translation>
    </message>
</context>
<context>
    <name>tessaly::FolderTile</name>
    <message>
        <source>Cyclic tree!</source>
        <translation>Arborescence circulaire&#xa0;!</translation>
    </message>
</context>
<context>
    <name>tessaly::MigrationConfirmationOverlay</name>
    <message>
        <source>Windows Hello update</source>
        <translation>Mise à jour Windows Hello</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>The vault %1 needs a Windows Hello update on this device. This will launch a Windows Hello prompt.</source>
        <translation>Le coffre-fort %1 nécessite une mise à jour Windows Hello sur cet appareil. Cette action déclenchera une requête Windows Hello.</translation>
    </message>
</context>
<context>
    <name>tessaly::NewContactQRScreen</name>
    <message>
        <source>Generate an invitation (2/2)</source>
        <translation>Générer une invitation (2/2)</translation>
    </message>
    <message>
        <source>If %1 is next to you, show him/her this QR code to scan or copy.</source>
        <translation>Si %1 est à côté de vous, montrez-lui ce QR code à scanner ou à recopier.</translation>
    </message>
    <message>
        <source>If %1 is not next to you, you can send him/her this message:</source>
        <translation>Si %1 n&apos;est pas à côté de vous, vous pouvez lui envoyer ce message :</translation>
    </message>
    <message>
        <source>Copy Message</source>
        <translation>Copier le Message</translation>
    </message>
</context>
<context>
    <name>tessaly::NewContactScanScreen</name>
    <message>
        <source>Type or scan an invitation code (1/2)</source>
        <translation>Scanner un code d&apos;invitation (1/2)</translation>
    </message>
    <message>
        <source>Type or scan the code generated by your contact</source>
        <translation>Saisissez ou scannez le code généré par votre contact</translation>
    </message>
    <message>
        <source>Validate</source>
        <translation>Valider</translation>
    </message>
    <message>
        <source>This invitation has been cancelled.</source>
        <translation>Cette invitation a été annulée.</translation>
    </message>
    <message>
        <source>Invalid code</source>
        <translation>Code erroné</translation>
    </message>
    <message>
        <source>You cannot be a trusted contact for yourself.</source>
        <translation>Vous ne pouvez pas être un contact de confiance pour vous-même.</translation>
    </message>
</context>
<context>
    <name>tessaly::NewContactScreen</name>
    <message>
        <source>Generate an invitation (1/2)</source>
        <translation>Générer une invitation (1/2)</translation>
    </message>
    <message>
        <source>New trusted contact name</source>
        <translation>Nom du nouveau contact de confiance</translation>
    </message>
    <message>
        <source>Your name for this invitation</source>
        <translation>Votre nom pour cette invitation</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Suivant</translation>
    </message>
</context>
<context>
    <name>tessaly::NewContactSetNameScreen</name>
    <message>
        <source>Choose the new contact name (2/2)</source>
        <translation>Choisir le nom du nouveau contact (2/2)</translation>
    </message>
    <message>
        <source>Validate</source>
        <translation>Valider</translation>
    </message>
    <message>
        <source>Trusted contact %1 added</source>
        <translation>Contact de confiance %1 ajouté</translation>
    </message>
</context>
<context>
    <name>tessaly::ObscureTextButton</name>
    <message>
        <source>Show %1</source>
        <translation>Montrer le %1</translation>
    </message>
    <message>
        <source>Hide %1</source>
        <translation>Cacher le %1</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Consulter</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Cacher</translation>
    </message>
</context>
<context>
    <name>tessaly::OfflineWarning</name>
    <message>
        <source>!!!&#xa0;OFFLINE MODE&#xa0;!!!</source>
        <translation>!!!&#xa0;MODE HORS-LIGNE&#xa0;!!!</translation>
    </message>
    <message>
        <source>Your changes will NOT be saved if you lock your vault or quit the app before syncing.</source>
        <translation>Vos changements ne seront PAS enregistrés si vous verrouillez votre coffre ou si vous quittez l&apos;application avant de les avoir synchronisés.</translation>
    </message>
</context>
<context>
    <name>tessaly::OnBoardBiometryView</name>
    <message>
        <source>Biometric authentication</source>
        <translation>Authentification par biométrie</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Unlock with fingerprint or facial recognition</source>
        <translation>Déverrouiller avec empreinte digitale ou reconnaissance faciale</translation>
    </message>
    <message>
        <source>Unlock with password only</source>
        <translation>Déverrouiller avec un mot de passe uniquement</translation>
    </message>
    <message>
        <source>You will be able to change this setting later</source>
        <translation>Vous pourrez modifier ce paramètre ultérieurement</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuer</translation>
    </message>
    <message>
        <source>Cannot activate biometry</source>
        <translation>Impossible d&apos;activer la biométrie</translation>
    </message>
    <message>
        <source>Biometry activated</source>
        <translation>Biométrie activée</translation>
    </message>
</context>
<context>
    <name>tessaly::PersoDeviceListView</name>
    <message>
        <source>Connect a new device</source>
        <translation>Connecter un nouvel appareil</translation>
    </message>
    <message>
        <source>Added on: %1</source>
        <translation>Ajouté le&#xa0;: %1</translation>
    </message>
    <message>
        <source>Last active %1</source>
        <translation>Dernière activité %1</translation>
    </message>
    <message>
        <source>Tessaly version: %1</source>
        <translation>Version Tessaly&#xa0;: %1</translation>
    </message>
    <message>
        <source>Missing status</source>
        <translation>Statut manquant</translation>
    </message>
    <message>
        <source>This is the list of smartphones, tablets and computers that have a synchronized copy of your vault.</source>
        <translation>Voici la liste des smartphones, tablettes et ordinateurs qui ont une copie synchronisée de votre coffre-fort.</translation>
    </message>
    <message>
        <source>DANGER! you have not synced your vault on any other device. If there is a problem with this device, your data will be lost forever.</source>
        <translation>DANGER&#xa0;! Vous n&apos;avez pas synchronisé votre coffre sur un autre appareil. En cas de problème avec cet appareil, vos données seront définitivement perdues.</translation>
    </message>
    <message>
        <source>Revoke device</source>
        <translation>Révoquer l&apos;appareil</translation>
    </message>
</context>
<context>
    <name>tessaly::ProDeviceListView</name>
    <message>
        <source>Unknown error</source>
        <translation>Erreur inconnue</translation>
    </message>
    <message>
        <source>An error occured.</source>
        <translation>Une erreur est survenue</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>This is the list of smartphones, tablets and computers from which you are allowed to access your vault.</source>
        <translation>Voici la liste des smartphones, tablettes et ordinateurs à partir desquels vous êtes autorisés à accéder à votre coffre-fort.</translation>
    </message>
    <message>
        <source>DANGER! you have not synced your vault on any other device. If there is a problem with this device, and if you&apos;ve also forgotten your master password, your data will be lost forever.</source>
        <translation>DANGER&#xa0;! Vous n&apos;avez pas synchronisé votre coffre sur un autre appareil. En cas de problème sur cet appareil, si vous avez également oublié votre mot de passe maître, vos données seront définitivement perdues.</translation>
    </message>
    <message>
        <source>Type: %1</source>
        <translation>Type&#xa0;: %1</translation>
    </message>
    <message>
        <source>OS: %1</source>
        <translation>OS&#xa0;: %1</translation>
    </message>
    <message>
        <source>Tessaly version: %1</source>
        <translation>Version Tessaly&#xa0;: %1</translation>
    </message>
    <message>
        <source>Added on: %1</source>
        <translation>Ajouté le&#xa0;: %1</translation>
    </message>
    <message>
        <source>Edit device name</source>
        <translation>Modifier le nom de l&apos;appareil</translation>
    </message>
    <message>
        <source>Revoke device</source>
        <translation>Révoquer l&apos;appareil</translation>
    </message>
</context>
<context>
    <name>tessaly::SearchFooter</name>
    <message>
        <source>Search a credential</source>
        <translation>Rechercher un identifiant</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Effacer</translation>
    </message>
</context>
<context>
    <name>tessaly::SecurityAlertText</name>
    <message>
        <source>: An abnormal behavior has been detected in the fallback recovery protocol. No risk for your data. Please contact your administrator because new users may be at risk.</source>
        <translation>&#xa0;: Un comportement anormal a été détecté dans le protocole de secours. Aucun risque pour vos données. Merci de contacter votre administrateur, car de nouveaux utilisateurs pourraient être vulnérables.</translation>
    </message>
    <message>
        <source> Your sharing public key has changed on the server, which is abnormal. Please contact your administrator. We have fixed it, but someone may have been able to intercept content recently shared with you.</source>
        <translation> Votre clé publique de partage a été modifiée sur le serveur, ce qui n&apos;est pas normal. Veuillez contacter votre administrateur. Nous l&apos;avons corrigée, mais quelqu&apos;un pourrait avoir intercepté des éléments partagés récemment avec vous.</translation>
    </message>
    <message>
        <source> Your signing public key has changed on the server, which is abnormal. Please contact your administrator.</source>
        <translation> Votre clé publique de signature a été modifiée sur le serveur, ce qui n&apos;est pas normal. Veuillez contacter votre administrateur.</translation>
    </message>
    <message>
        <source>Security alert</source>
        <translation>Alerte de sécurité</translation>
    </message>
</context>
<context>
    <name>tessaly::ShamirRequestsToApprove</name>
    <message>
        <source>Pending fallback procedure config changes</source>
        <translation>Changement de configuration de procédure de secours en attente</translation>
    </message>
    <message>
        <source>Fallback unlocking requests:</source>
        <translation>Demandes de déverrouillage de secours&#xa0;:</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Consulter</translation>
    </message>
</context>
<context>
    <name>tessaly::SocketErrorBar</name>
    <message>
        <source>Failed to setup socket server. Browser extension communication will not work. Try to restart your computer.</source>
        <translation>Échec de la configuration du serveur socket. La communication avec l&apos;extension de navigateur ne fonctionnera pas. Essayez de redémarrer votre ordinateur.</translation>
    </message>
</context>
<context>
    <name>tessaly::SyncButton</name>
    <message>
        <source>No network connection</source>
        <translation>Pas de connexion réseau</translation>
    </message>
    <message>
        <source>Synchronising</source>
        <translation>Synchronisation en cours</translation>
    </message>
    <message>
        <source>Synchronised</source>
        <translation>Synchronisé</translation>
    </message>
    <message>
        <source>Retry synchronization</source>
        <translation>Réessayer la synchronisation</translation>
    </message>
</context>
<context>
    <name>tessaly::SystemTrayService</name>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
</context>
<context>
    <name>tessaly::VaultKindLabel</name>
    <message>
        <source>PRO vault</source>
        <translation>Coffre-fort PRO</translation>
    </message>
    <message>
        <source>PERSONAL vault</source>
        <translation>Coffre-fort PERSONNEL</translation>
    </message>
</context>
<context>
    <name>vaultNameValidator</name>
    <message>
        <source>This field is required</source>
        <translation>Ce champ est requis</translation>
    </message>
    <message>
        <source>Name &quot;%1&quot; is already used.</source>
        <translation>Le nom &quot;%1&quot; est déjà utilisé.</translation>
    </message>
    <message>
        <source>Vault %1 created</source>
        <translation>Coffre-fort %1 créé</translation>
    </message>
</context>
</TS>
